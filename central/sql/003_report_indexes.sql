-- Reports ask by day: a month's receipts are found without reading the year.
CREATE INDEX receipts_day ON receipts (day);
CREATE INDEX cancellations_booking ON cancellations (till, booking);
CREATE INDEX receipt_lines_booking ON receipt_lines (till, booking);
