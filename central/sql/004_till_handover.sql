-- A till id the owner has released (fingerprint '') is taken by the next
-- shop that ships under it, e.g. after the shop directory moved.
CREATE OR REPLACE FUNCTION register_till(p_till text, p_fingerprint text, p_branch text)
RETURNS text LANGUAGE plpgsql AS $$
DECLARE
  known text;
BEGIN
  INSERT INTO tills (id, branch, fingerprint) VALUES (p_till, coalesce(p_branch, ''), p_fingerprint)
    ON CONFLICT (id) DO NOTHING;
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
