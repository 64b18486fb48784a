-- The indices on SQLite. Run again, every statement fails on its existing
-- index and the failure is ignored, so the script adds missing ones.
CREATE INDEX items_externalid ON items (externalid);
CREATE INDEX items_artist ON items (artist);
CREATE INDEX items_title ON items (title);
CREATE INDEX items_type ON items (type);
CREATE INDEX items_endtype ON items (endtype);
CREATE INDEX items_xmltype ON items (xmltype);
CREATE INDEX items_storagefilename ON items (storage, filename);
CREATE INDEX item_folders_folder ON item_folders (folder);
CREATE INDEX item_attributes_itemname ON item_attributes (item, name);
CREATE INDEX item_attributes_namevalue ON item_attributes (name, value);
CREATE INDEX item_containercontent_subitem ON item_containercontent (subitem);
CREATE INDEX item_cuedata_item ON item_cuedata (item);
CREATE INDEX playlist_stationitemslot ON playlist (station, item, slot);
CREATE INDEX playlist_item ON playlist (item);
CREATE INDEX playlistlog_station ON playlistlog (station);
CREATE INDEX playlistlog_item ON playlistlog (item);
CREATE INDEX playlistlog_stationitemstarttime ON playlistlog (station, item, starttime);
CREATE INDEX playlistlog_uniqueid ON playlistlog (uniqueid);
CREATE INDEX playlistlog_stationstarttime ON playlistlog (station, starttime);
CREATE INDEX item_restrictions_not_before ON item_restrictions (not_before);
CREATE INDEX item_restrictions_not_after ON item_restrictions (not_after);
CREATE INDEX item_campaigns_not_before ON item_campaigns (not_before);
CREATE INDEX item_campaigns_not_after ON item_campaigns (not_after);
CREATE INDEX item_campaign_stations_item_campaign_idx ON item_campaign_stations (item, campaign);
CREATE INDEX item_campaign_regions_item_campaign_idx ON item_campaign_regions (item, campaign);
CREATE INDEX item_campaign_entries_item_campaign_idx ON item_campaign_entries (item, campaign);
CREATE INDEX item_campaigns_reminder ON item_campaigns (reminder);
CREATE INDEX item_restrictions_station ON item_restrictions (station);
CREATE INDEX item_campaign_stations_station ON item_campaign_stations (station, item, campaign);
CREATE INDEX folders_parent_idx ON folders (parent);
CREATE INDEX auth_users_name_idx ON auth_users (name);
CREATE INDEX auth_user_scopes_userid_idx ON auth_user_scopes (user_id);
CREATE INDEX auth_group_members_userid_idx ON auth_group_members (user_id);
CREATE INDEX auth_tokens_scopeid_token_idx ON auth_tokens (scope_id, token);
CREATE INDEX auth_tokens_userid_scopeid_idx ON auth_tokens (user_id, scope_id);
CREATE INDEX auth_tokens_scope_refreshtoken_idx ON auth_tokens (scope_id, refresh_token);
CREATE INDEX auth_sessions_userid_scopeid_idx ON auth_sessions (user_id, scope_id);
CREATE INDEX auth_sessions_sid_idx ON auth_sessions (sid);
CREATE INDEX items_storagefilename_nocase ON items (storage, filename COLLATE NOCASE)
;
-- The trigram index of the quick search: artist, title and external ID,
-- kept by triggers. It only narrows the candidates; the LIKE conditions of
-- the search decide, so results are the same without it.
#FAILSAFE# CREATE VIRTUAL TABLE items_fts USING fts5(artist, title, externalid, content='items', content_rowid='idx', tokenize='trigram');
#FAILSAFE# CREATE TRIGGER items_fts_insert AFTER INSERT ON items BEGIN
  INSERT INTO items_fts (rowid, artist, title, externalid) VALUES (new.idx, new.artist, new.title, new.externalid);
END;
#FAILSAFE# CREATE TRIGGER items_fts_delete AFTER DELETE ON items BEGIN
  INSERT INTO items_fts (items_fts, rowid, artist, title, externalid) VALUES ('delete', old.idx, old.artist, old.title, old.externalid);
END;
#FAILSAFE# CREATE TRIGGER items_fts_update AFTER UPDATE OF artist, title, externalid ON items BEGIN
  INSERT INTO items_fts (items_fts, rowid, artist, title, externalid) VALUES ('delete', old.idx, old.artist, old.title, old.externalid);
  INSERT INTO items_fts (rowid, artist, title, externalid) VALUES (new.idx, new.artist, new.title, new.externalid);
END;
-- Made from the rows when the table is new (or was emptied).
#FAILSAFE# INSERT INTO items_fts (items_fts) SELECT 'rebuild' WHERE EXISTS (SELECT 1 FROM items) AND NOT EXISTS (SELECT 1 FROM items_fts_docsize)
