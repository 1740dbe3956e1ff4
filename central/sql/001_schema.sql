-- The central database: every till's journal entries as they are, the tables
-- the owner queries derived from them, and the master data sent to the shops.

CREATE TABLE tills (
  id          text PRIMARY KEY,
  branch      text NOT NULL DEFAULT '',
  name        text NOT NULL DEFAULT '',
  fingerprint text NOT NULL,           -- machine and shop directory that registered the id
  registered  timestamptz NOT NULL DEFAULT now()
);

-- One row per journal line; the key is the till's own gap-free numbering.
CREATE TABLE entries (
  till      text   NOT NULL REFERENCES tills,
  seq       bigint NOT NULL,
  at        timestamp NOT NULL,
  user_name text   NOT NULL,
  kind      text   NOT NULL,
  line      text   NOT NULL,            -- the line without its LF
  hash      text   NOT NULL,
  received  timestamptz NOT NULL DEFAULT now(),
  PRIMARY KEY (till, seq)
);

-- What the centre refused and why; one row per till, kind and entry.
CREATE TABLE alarms (
  id      bigserial PRIMARY KEY,
  at      timestamptz NOT NULL DEFAULT now(),
  till    text NOT NULL,
  seq     bigint NOT NULL DEFAULT 0,
  kind    text NOT NULL,
  message text NOT NULL,
  UNIQUE (till, kind, seq)
);

CREATE TABLE receipts (
  till      text NOT NULL, seq bigint NOT NULL,
  receipt   text NOT NULL,
  staff     boolean NOT NULL,
  currency  text NOT NULL,
  total     numeric(14,2) NOT NULL,      -- before discount
  discount  numeric(14,2) NOT NULL,
  day       date NOT NULL,
  user_name text NOT NULL,
  customer  text NOT NULL DEFAULT '',
  PRIMARY KEY (till, seq),
  FOREIGN KEY (till, seq) REFERENCES entries
);

CREATE TABLE receipt_lines (
  till       text NOT NULL, seq bigint NOT NULL, pos int NOT NULL,
  booking    text NOT NULL,
  artnr      text NOT NULL,
  text       text NOT NULL,
  qty        int NOT NULL,
  unit_price numeric(14,2) NOT NULL,
  amount     numeric(14,2) NOT NULL,
  vat        int NOT NULL,
  PRIMARY KEY (till, seq, pos),
  FOREIGN KEY (till, seq) REFERENCES receipts
);
CREATE INDEX receipt_lines_artnr ON receipt_lines (artnr);

CREATE TABLE payments (
  till     text NOT NULL, seq bigint NOT NULL,
  method   text NOT NULL,
  amount   numeric(14,2) NOT NULL,      -- to pay
  tendered numeric(14,2) NOT NULL,
  change   numeric(14,2) NOT NULL,
  PRIMARY KEY (till, seq, method),
  FOREIGN KEY (till, seq) REFERENCES receipts
);

-- A receipt cancelled: each booking with its amount before the cancellation.
CREATE TABLE cancellations (
  till    text NOT NULL, seq bigint NOT NULL, pos int NOT NULL,
  receipt text NOT NULL,
  booking text NOT NULL,
  amount  numeric(14,2) NOT NULL,
  day     date NOT NULL,
  PRIMARY KEY (till, seq, pos),
  FOREIGN KEY (till, seq) REFERENCES entries
);

CREATE TABLE daily_closes (
  till     text NOT NULL, seq bigint NOT NULL,
  day      text NOT NULL,               -- as the cash book writes it
  bookings int NOT NULL,
  total    numeric(14,2) NOT NULL,
  PRIMARY KEY (till, seq),
  FOREIGN KEY (till, seq) REFERENCES entries
);

-- Sales take stock out, cancellations put it back, goods receipts put it in
-- and state the stock after them.
CREATE TABLE stock_movements (
  till        text NOT NULL, seq bigint NOT NULL, pos int NOT NULL,
  artnr       text NOT NULL,
  delta       int NOT NULL,
  stock_after int,
  PRIMARY KEY (till, seq, pos),
  FOREIGN KEY (till, seq) REFERENCES entries
);
CREATE INDEX stock_movements_artnr ON stock_movements (artnr, till, seq);

-- Master data kept centrally; each change gets a new version number so a
-- shop asks for what came after the last version it took.
CREATE SEQUENCE master_version;
CREATE TABLE articles (
  artnr      text PRIMARY KEY,
  text       text NOT NULL DEFAULT '',
  price      numeric(14,2) NOT NULL,
  changed    timestamp NOT NULL DEFAULT localtimestamp,
  version    bigint NOT NULL DEFAULT nextval('master_version')
);

-- Turnover: the bookings of receipts less the cancelled bookings, on the
-- day of the receipt.
CREATE VIEW turnover AS
  SELECT t.branch, l.till, r.day, r.user_name, l.vat, sum(l.amount) AS amount, count(DISTINCT l.seq) AS receipts
    FROM receipt_lines l JOIN receipts r USING (till, seq) JOIN tills t ON t.id = l.till
   GROUP BY t.branch, l.till, r.day, r.user_name, l.vat
  UNION ALL
  SELECT t.branch, c.till, r.day, r.user_name, l.vat, -sum(c.amount), 0
    FROM cancellations c
    JOIN receipt_lines l ON l.till = c.till AND l.booking = c.booking
    JOIN receipts r ON r.till = l.till AND r.seq = l.seq
    JOIN tills t ON t.id = c.till
   GROUP BY t.branch, c.till, r.day, r.user_name, l.vat;

CREATE VIEW turnover_per_branch AS
  SELECT branch, day, sum(amount) AS amount FROM turnover GROUP BY branch, day;
CREATE VIEW turnover_per_till AS
  SELECT branch, till, day, sum(amount) AS amount FROM turnover GROUP BY branch, till, day;
CREATE VIEW turnover_per_user AS
  SELECT branch, till, user_name, day, sum(amount) AS amount FROM turnover GROUP BY branch, till, user_name, day;
CREATE VIEW turnover_per_vat AS
  SELECT branch, day, vat, sum(amount) AS amount FROM turnover GROUP BY branch, day, vat;

-- Stock per article and branch: per till the last stock a goods receipt
-- stated plus the movements after it (0 before the first one), summed over
-- the branch's tills.
CREATE VIEW stock AS
  WITH anchor AS (
    SELECT till, artnr, max(seq) FILTER (WHERE stock_after IS NOT NULL) AS seq
      FROM stock_movements GROUP BY till, artnr)
  SELECT t.branch, m.artnr,
         sum(CASE WHEN a.seq IS NULL OR m.seq > a.seq THEN m.delta
                  WHEN m.seq = a.seq THEN m.stock_after ELSE 0 END)::bigint AS stock,
         max(e.at) FILTER (WHERE m.delta < 0) AS last_sale
    FROM stock_movements m
    JOIN anchor a USING (till, artnr)
    JOIN tills t ON t.id = m.till
    JOIN entries e ON e.till = m.till AND e.seq = m.seq
   GROUP BY t.branch, m.artnr;
