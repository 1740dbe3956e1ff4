-- Articles and customers kept centrally for every shop.

-- A NULL field leaves the shop's value as it is; a new article takes 0 or ''
-- and needs a price.
-- Stock is never held here: the till's own stock stays authoritative.
ALTER TABLE articles
  ALTER COLUMN price DROP NOT NULL,
  ADD COLUMN vat            int CHECK (vat BETWEEN 0 AND 32767),  -- the shop's field is 16 bits
  ADD COLUMN supplier       text,
  ADD COLUMN order_number   text,
  ADD COLUMN purchase_price numeric(14,2),
  -- The price's own change time: the till's later price change must not
  -- lose to a later change of only the name.
  ADD COLUMN price_changed  timestamp NOT NULL DEFAULT localtimestamp;
UPDATE articles SET price_changed = changed;

-- The purchase statistics (total, count, last purchase) stay the till's.
CREATE TABLE customers (
  number     int PRIMARY KEY CHECK (number > 0),
  salutation text, first_name text, last_name text, street text, postcode text, city text,
  phone text, fax text, email text, birthday text, notes text,
  discount   int CHECK (discount BETWEEN 0 AND 99),  -- as the till takes it: two digits
  changed    timestamp NOT NULL DEFAULT localtimestamp,
  version    bigint NOT NULL DEFAULT nextval('master_version')
);
