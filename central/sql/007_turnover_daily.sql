-- Turnover summed per till, day, user and VAT rate as the rows come in, so a
-- month's report reads one row per group instead of every receipt line.
CREATE TABLE turnover_daily (
  till      text NOT NULL,
  day       date NOT NULL,
  user_name text NOT NULL,
  vat       int NOT NULL,
  amount    numeric(14,2) NOT NULL,
  receipts  bigint NOT NULL,  -- with a line at this rate
  PRIMARY KEY (till, day, user_name, vat)
);
CREATE INDEX turnover_daily_day ON turnover_daily (day);
REVOKE ALL ON turnover_daily FROM PUBLIC;

-- Rows of the same group add up; each statement's rows come once, as the
-- tables take every row once.
CREATE FUNCTION add_turnover_lines() RETURNS trigger LANGUAGE plpgsql
SET search_path = public, pg_temp AS $$
BEGIN
  INSERT INTO turnover_daily
    SELECT l.till, r.day, r.user_name, l.vat, sum(l.amount), count(DISTINCT l.seq)
      FROM new_lines l JOIN receipts r USING (till, seq)
     GROUP BY l.till, r.day, r.user_name, l.vat
    ON CONFLICT (till, day, user_name, vat) DO UPDATE
      SET amount = turnover_daily.amount + excluded.amount, receipts = turnover_daily.receipts + excluded.receipts;
  RETURN NULL;
END $$;

-- A cancelled booking counts against the day, user and rate of its receipt.
CREATE FUNCTION add_turnover_cancellations() RETURNS trigger LANGUAGE plpgsql
SET search_path = public, pg_temp AS $$
BEGIN
  INSERT INTO turnover_daily
    SELECT c.till, r.day, r.user_name, l.vat, -sum(c.amount), 0
      FROM new_cancellations c
      JOIN receipt_lines l ON l.till = c.till AND l.booking = c.booking
      JOIN receipts r ON r.till = l.till AND r.seq = l.seq
     GROUP BY c.till, r.day, r.user_name, l.vat
    ON CONFLICT (till, day, user_name, vat) DO UPDATE
      SET amount = turnover_daily.amount + excluded.amount;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION add_turnover_lines(), add_turnover_cancellations() FROM PUBLIC;

CREATE TRIGGER receipt_lines_turnover AFTER INSERT ON receipt_lines
  REFERENCING NEW TABLE AS new_lines FOR EACH STATEMENT EXECUTE FUNCTION add_turnover_lines();
CREATE TRIGGER cancellations_turnover AFTER INSERT ON cancellations
  REFERENCING NEW TABLE AS new_cancellations FOR EACH STATEMENT EXECUTE FUNCTION add_turnover_cancellations();

-- What the centre holds so far.
INSERT INTO turnover_daily
  SELECT till, day, user_name, vat, sum(amount), sum(receipts) FROM turnover GROUP BY till, day, user_name, vat;

-- The view keeps its columns; the views over it stay as they are.
CREATE OR REPLACE VIEW turnover AS
  SELECT t.branch, d.till, d.day, d.user_name, d.vat, d.amount::numeric AS amount, d.receipts
    FROM turnover_daily d JOIN tills t ON t.id = d.till;
