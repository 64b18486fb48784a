-- The full-text objects of PostgreSQL: one transaction, and safe to run
-- again at any time (every object is created when missing or replaced).
BEGIN;
CREATE TABLE IF NOT EXISTS item_search (
  item INT PRIMARY KEY REFERENCES items(idx) ON DELETE CASCADE,
  search_vector TSVECTOR NOT NULL
);
CREATE INDEX IF NOT EXISTS item_search_vector_gin ON item_search USING GIN (search_vector);
-- Items whose vector must be rebuilt at commit.
CREATE TABLE IF NOT EXISTS item_search_dirty (
  item INT PRIMARY KEY
);
CREATE OR REPLACE FUNCTION build_item_search_vector(p_item INT) RETURNS TSVECTOR
LANGUAGE sql STABLE AS $body$
  SELECT
    setweight(to_tsvector('simple', concat_ws(' ', i.idx::text, coalesce(i.externalid, ''), coalesce(i.title, ''),
                                              coalesce(i.artist, ''))), 'A') ||
    setweight(to_tsvector('simple', concat_ws(' ', coalesce(i.type, ''), coalesce(i.filename, ''))), 'B') ||
    setweight(to_tsvector('simple', concat_ws(' ', coalesce(i.comment, ''), coalesce(i.endtype, ''),
                                              coalesce(i.options, ''), coalesce(i.xmltype, ''))), 'C') ||
    setweight(to_tsvector('simple', coalesce(i.xmldata, '')), 'D') ||
    setweight(to_tsvector('simple', coalesce(string_agg(a.name || ' ' || coalesce(a.value, ''), ' '), '')), 'B')
  FROM items i
  LEFT JOIN item_attributes a ON a.item = i.idx
  WHERE i.idx = p_item
  GROUP BY i.idx
$body$;
CREATE OR REPLACE FUNCTION refresh_item_search(p_item INT) RETURNS VOID
LANGUAGE plpgsql AS $body$
BEGIN
  IF EXISTS (SELECT 1 FROM items WHERE idx = p_item) THEN
    INSERT INTO item_search (item, search_vector) VALUES (p_item, build_item_search_vector(p_item))
      ON CONFLICT (item) DO UPDATE SET search_vector = EXCLUDED.search_vector;
  ELSE
    DELETE FROM item_search WHERE item = p_item;
  END IF;
END;
$body$;
CREATE OR REPLACE FUNCTION mark_item_search_dirty(p_item INT) RETURNS VOID
LANGUAGE sql AS $body$
  INSERT INTO item_search_dirty (item) VALUES (p_item) ON CONFLICT (item) DO NOTHING
$body$;
CREATE OR REPLACE FUNCTION trg_refresh_item_search_from_items() RETURNS TRIGGER
LANGUAGE plpgsql AS $body$
BEGIN
  PERFORM mark_item_search_dirty(NEW.idx);
  RETURN NULL;
END;
$body$;
-- An attribute moved to another item leaves both items to rebuild.
CREATE OR REPLACE FUNCTION trg_refresh_item_search_from_item_attributes() RETURNS TRIGGER
LANGUAGE plpgsql AS $body$
BEGIN
  IF TG_OP = 'DELETE' THEN
    PERFORM mark_item_search_dirty(OLD.item);
  ELSE
    PERFORM mark_item_search_dirty(NEW.item);
    IF TG_OP = 'UPDATE' AND OLD.item IS DISTINCT FROM NEW.item THEN
      PERFORM mark_item_search_dirty(OLD.item);
    END IF;
  END IF;
  RETURN NULL;
END;
$body$;
CREATE OR REPLACE FUNCTION trg_process_item_search_dirty() RETURNS TRIGGER
LANGUAGE plpgsql AS $body$
BEGIN
  PERFORM refresh_item_search(NEW.item);
  DELETE FROM item_search_dirty WHERE item = NEW.item;
  RETURN NULL;
END;
$body$;
DROP TRIGGER IF EXISTS items_search_refresh ON items;
CREATE TRIGGER items_search_refresh
  AFTER INSERT OR UPDATE OF idx, externalid, title, artist, type, filename, comment, endtype, options, xmltype, xmldata
  ON items FOR EACH ROW EXECUTE FUNCTION trg_refresh_item_search_from_items();
DROP TRIGGER IF EXISTS item_attributes_search_refresh ON item_attributes;
CREATE TRIGGER item_attributes_search_refresh
  AFTER INSERT OR UPDATE OR DELETE ON item_attributes
  FOR EACH ROW EXECUTE FUNCTION trg_refresh_item_search_from_item_attributes();
-- Deferred to the commit: an item touched many times is rebuilt once, in
-- its final state.
DROP TRIGGER IF EXISTS item_search_dirty_process ON item_search_dirty;
CREATE CONSTRAINT TRIGGER item_search_dirty_process
  AFTER INSERT ON item_search_dirty DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW EXECUTE FUNCTION trg_process_item_search_dirty();
INSERT INTO item_search (item, search_vector)
  SELECT idx, build_item_search_vector(idx) FROM items
  ON CONFLICT (item) DO UPDATE SET search_vector = EXCLUDED.search_vector;
DELETE FROM item_search WHERE NOT EXISTS (SELECT 1 FROM items WHERE items.idx = item_search.item);
COMMIT
