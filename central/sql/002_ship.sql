-- Taking a batch of journal entries from a till. The centre checks each
-- entry itself: its number follows the last one taken, its hash chains onto
-- the previous entry, and a resent entry is the very line already held.
-- Anything else is refused with an alarm row, and nothing after it is taken.

CREATE FUNCTION register_till(p_till text, p_fingerprint text, p_branch text)
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  known text;
BEGIN
  INSERT INTO tills (id, branch, fingerprint) VALUES (p_till, coalesce(p_branch, ''), p_fingerprint)
    ON CONFLICT (id) DO NOTHING;
  -- An id the owner released (fingerprint '') goes to the next shop that
  -- ships under it, e.g. after the shop directory moved.
  UPDATE tills SET fingerprint = p_fingerprint WHERE id = p_till AND fingerprint = '';
  SELECT fingerprint INTO known FROM tills WHERE id = p_till;
  IF known <> p_fingerprint THEN
    INSERT INTO alarms (till, kind, message)
      VALUES (p_till, 'same-id', 'till id ' || p_till || ' is already registered by ' || known ||
              '; refused for ' || p_fingerprint)
      ON CONFLICT (till, kind, seq) DO UPDATE SET at = now(), message = excluded.message;
    RETURN 'till id "' || p_till || '" is already in use by another till (' || known ||
           '); give this till its own id (kassenid= in verkado.ini)';
  END IF;
  IF coalesce(p_branch, '') <> '' THEN
    UPDATE tills SET branch = p_branch WHERE id = p_till AND branch = '';
  END IF;
  RETURN '';
END $$;

-- Returns the last number now held for the till and, when something was
-- refused, why.
CREATE FUNCTION ship_entries(p_till text, p_fingerprint text, p_entries jsonb)
RETURNS TABLE (last_seq bigint, refusal text) LANGUAGE plpgsql AS $$
DECLARE
  e jsonb;
  ln text;
  s bigint;
  h text;
  held text;
  last_hash bytea;
  why text;
  known text;
BEGIN
  SELECT fingerprint INTO known FROM tills WHERE id = p_till FOR UPDATE;
  IF NOT FOUND OR known <> p_fingerprint THEN
    RETURN QUERY SELECT 0::bigint, 'till ' || p_till || ' is not registered from this shop';
    RETURN;
  END IF;
  SELECT x.seq, decode(x.hash, 'hex') INTO last_seq, last_hash
    FROM entries x WHERE x.till = p_till ORDER BY x.seq DESC LIMIT 1;
  IF NOT FOUND THEN
    last_seq := 0;
    last_hash := decode(repeat('00', 32), 'hex');
  END IF;
  FOR e IN SELECT value FROM jsonb_array_elements(p_entries) LOOP
    ln := e->>'line';
    s := (e->>'seq')::bigint;
    h := right(ln, 64);
    why := NULL;
    IF split_part(ln, ';', 1) <> s::text OR split_part(ln, ';', 7) <> h THEN
      why := 'entry ' || s || ' is not a journal line';
    ELSIF s <= last_seq THEN
      SELECT x.line INTO held FROM entries x WHERE x.till = p_till AND x.seq = s;
      IF held IS DISTINCT FROM ln THEN
        why := 'entry ' || s || ' was sent again with other content (held hash ' ||
               coalesce(right(held, 64), 'none') || ', sent ' || h || ')';
      ELSE
        CONTINUE;
      END IF;
    ELSIF s <> last_seq + 1 THEN
      why := 'entries ' || (last_seq + 1) || ' to ' || (s - 1) || ' are missing';
    ELSIF encode(sha256(last_hash || convert_to(left(ln, length(ln) - 65), 'UTF8')), 'hex') <> h THEN
      why := 'the chain is broken at entry ' || s || ': its hash does not follow from entry ' || last_seq ||
             ' and its content; entries from ' || s || ' on are refused';
    END IF;
    IF why IS NOT NULL THEN
      INSERT INTO alarms (till, seq, kind, message) VALUES (p_till, s, 'refused', why)
        ON CONFLICT (till, kind, seq) DO UPDATE SET at = now(), message = excluded.message;
      RETURN QUERY SELECT last_seq, why;
      RETURN;
    END IF;
    INSERT INTO entries (till, seq, at, user_name, kind, line, hash)
      VALUES (p_till, s, (e->>'at')::timestamp, e->>'user', e->>'kind', ln, h)
      ON CONFLICT (till, seq) DO NOTHING;
    IF e ? 'receipt' THEN
      INSERT INTO receipts
        SELECT p_till, s, r.receipt, r.staff, r.currency, r.total, r.discount, (e->>'at')::date, e->>'user',
               coalesce(r.customer, '')
          FROM jsonb_to_record(e->'receipt') AS r(receipt text, staff boolean, currency text, total numeric,
                                                  discount numeric, customer text)
        ON CONFLICT DO NOTHING;
      INSERT INTO payments
        SELECT p_till, s, 'bar', r.amount, r.tendered, r.change
          FROM jsonb_to_record(e->'receipt') AS r(amount numeric, tendered numeric, change numeric)
        ON CONFLICT DO NOTHING;
      INSERT INTO receipt_lines
        SELECT p_till, s, l.pos, l.booking, l.artnr, l.text, l.qty, l.unit_price, l.amount, l.vat
          FROM jsonb_to_recordset(e->'lines') AS l(pos int, booking text, artnr text, text text, qty int,
                                                   unit_price numeric, amount numeric, vat int)
        ON CONFLICT DO NOTHING;
    END IF;
    IF e ? 'cancel' THEN
      INSERT INTO cancellations
        SELECT p_till, s, c.pos, c.receipt, c.booking, c.amount, (e->>'at')::date
          FROM jsonb_to_recordset(e->'cancel') AS c(pos int, receipt text, booking text, amount numeric)
        ON CONFLICT DO NOTHING;
    END IF;
    IF e ? 'close' THEN
      INSERT INTO daily_closes
        SELECT p_till, s, c.day, c.bookings, c.total
          FROM jsonb_to_record(e->'close') AS c(day text, bookings int, total numeric)
        ON CONFLICT DO NOTHING;
    END IF;
    IF e ? 'moves' THEN
      INSERT INTO stock_movements
        SELECT p_till, s, m.pos, m.artnr, m.delta, m.stock_after
          FROM jsonb_to_recordset(e->'moves') AS m(pos int, artnr text, delta int, stock_after int)
        ON CONFLICT DO NOTHING;
    END IF;
    last_seq := s;
    last_hash := decode(h, 'hex');
  END LOOP;
  RETURN QUERY SELECT last_seq, NULL::text;
END $$;
