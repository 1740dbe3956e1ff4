-- Shop roles reach the centre only through its functions: these run with the
-- owner's rights and check till id and role themselves, so a shop role holds
-- no right to write a table. Every shop's login role is a member of the
-- group role verkado_till; the owner's reports need the owner role.

-- Roles belong to the whole server: an owner that may not create roles needs
-- the group role made beforehand.
DO $$
BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'verkado_till') THEN
    CREATE ROLE verkado_till NOLOGIN;
  END IF;
EXCEPTION
  WHEN duplicate_object THEN NULL;  -- made by a migration of another database just now
  WHEN insufficient_privilege THEN
    RAISE EXCEPTION 'the group role verkado_till is missing and % may not create it', current_user
      USING HINT = 'create it once as the postgres user: createuser --no-login verkado_till';
END $$;

-- Refuses a till id bound to another role than the session's; an alarm
-- says who tried.
CREATE FUNCTION till_role_refusal(p_till text) RETURNS text LANGUAGE plpgsql
SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  bound text;
BEGIN
  SELECT role INTO bound FROM tills WHERE id = p_till;
  IF bound IS NULL OR bound = session_user THEN
    RETURN NULL;
  END IF;
  INSERT INTO alarms (till, kind, message)
    VALUES (p_till, 'wrong-role', 'till id ' || p_till || ' is bound to role ' || bound ||
            '; refused for role ' || session_user)
    ON CONFLICT (till, kind, seq) DO UPDATE SET at = now(), message = excluded.message;
  RETURN 'till id "' || p_till || '" is bound to the database role "' || bound ||
         '"; role "' || session_user || '" may not ship under it';
END $$;

-- A new till id is bound to the role that registers it, so no other shop
-- role can ship under it; the owner moves or lifts the binding. A bound id
-- is never taken over by another role, not even after the owner released it.
-- The registration itself stays in register_till_unbound.
ALTER FUNCTION register_till(text, text, text) RENAME TO register_till_unbound;
ALTER FUNCTION register_till_unbound(text, text, text) SET search_path = public, pg_temp;

CREATE FUNCTION register_till(p_till text, p_fingerprint text, p_branch text)
RETURNS text LANGUAGE plpgsql
SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
  INSERT INTO tills (id, branch, fingerprint, role)
    VALUES (p_till, coalesce(p_branch, ''), p_fingerprint, session_user)
    ON CONFLICT (id) DO NOTHING;
  RETURN coalesce(till_role_refusal(p_till), register_till_unbound(p_till, p_fingerprint, p_branch));
END $$;

CREATE OR REPLACE FUNCTION ship_entries(p_till text, p_fingerprint text, p_entries jsonb)
RETURNS TABLE (last_seq bigint, refusal text) LANGUAGE plpgsql
SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
  why text;
BEGIN
  why := till_role_refusal(p_till);
  IF why IS NOT NULL THEN
    RETURN QUERY SELECT 0::bigint, why;
    RETURN;
  END IF;
  RETURN QUERY SELECT * FROM ship_entries_unbound(p_till, p_fingerprint, p_entries);
END $$;
ALTER FUNCTION ship_entries_unbound(text, text, jsonb) SET search_path = public, pg_temp;

-- Nothing is open to every role: no table, sequence or function, nor a
-- function the owner makes later; and only the owner makes objects in the
-- schema the functions' search path names.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

-- Write rights an earlier setup granted shop roles on the tables go; what
-- they may read stays until the owner takes it back.
DO $$
DECLARE
  t record;
BEGIN
  FOR t IN SELECT DISTINCT c.oid::regclass AS name, c.relkind, a.grantee::regrole AS grantee
             FROM pg_class c CROSS JOIN LATERAL aclexplode(c.relacl) a
            WHERE c.relnamespace = 'public'::regnamespace AND a.grantee <> 0 AND a.grantee <> c.relowner
              AND a.privilege_type <> 'SELECT' LOOP
    IF t.relkind = 'S' THEN
      EXECUTE format('REVOKE USAGE, UPDATE ON SEQUENCE %s FROM %s', t.name, t.grantee);
    ELSE
      EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER ON %s FROM %s',
                     t.name, t.grantee);
    END IF;
  END LOOP;
END $$;

-- What verkado-sync calls and reads, and nothing else.
GRANT EXECUTE ON FUNCTION register_till(text, text, text), ship_entries(text, text, jsonb) TO verkado_till;
GRANT SELECT ON articles, customers TO verkado_till;
