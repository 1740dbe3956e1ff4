-- A till id bound to the database role that alone may ship under it.

-- NULL: any role may ship under the id (as before).
ALTER TABLE tills ADD COLUMN role text;

-- The batch function keeps its body under another name that only the owner
-- may call; ship_entries checks the role first and runs it with the owner's
-- rights, so a shop role needs no right to call the unchecked one.
ALTER FUNCTION ship_entries(text, text, jsonb) RENAME TO ship_entries_unbound;
REVOKE EXECUTE ON FUNCTION ship_entries_unbound(text, text, jsonb) FROM PUBLIC;

CREATE FUNCTION ship_entries(p_till text, p_fingerprint text, p_entries jsonb)
RETURNS TABLE (last_seq bigint, refusal text) LANGUAGE plpgsql
SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  bound text;
BEGIN
  SELECT role INTO bound FROM tills WHERE id = p_till;
  IF bound IS NOT NULL AND bound <> session_user THEN
    INSERT INTO alarms (till, kind, message)
      VALUES (p_till, 'wrong-role', 'till id ' || p_till || ' is bound to role ' || bound ||
              '; refused for role ' || session_user)
      ON CONFLICT (till, kind, seq) DO UPDATE SET at = now(), message = excluded.message;
    RETURN QUERY SELECT 0::bigint, 'till id "' || p_till || '" is bound to the database role "' || bound ||
                                   '"; role "' || session_user || '" may not ship under it';
    RETURN;
  END IF;
  RETURN QUERY SELECT * FROM ship_entries_unbound(p_till, p_fingerprint, p_entries);
END $$;
