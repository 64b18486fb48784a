-- The indices on MySQL and MariaDB: long text columns by prefix. Run again,
-- every statement fails on its existing index and the failure is ignored.
CREATE INDEX items_externalid ON items (externalid(240));
CREATE INDEX items_artist ON items (artist(240));
CREATE INDEX items_title ON items (title(240));
CREATE INDEX items_type ON items (type(32));
CREATE INDEX items_endtype ON items (endtype(32));
CREATE INDEX items_xmltype ON items (xmltype(32));
CREATE INDEX items_storagefilename ON items (storage, filename(240));
-- The storage listing counts each storage's items: InnoDB counts them on
-- the narrowest index that starts with the storage, half the pages of the
-- one above.
CREATE INDEX items_storage ON items (storage);
CREATE INDEX item_folders_folder ON item_folders (folder);
CREATE INDEX item_attributes_itemname ON item_attributes (item, name);
CREATE INDEX item_attributes_namevalue ON item_attributes (name, value(240));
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
CREATE INDEX item_campaign_stations_station ON item_campaign_stations (station, item, campaign);
CREATE INDEX folders_parent_idx ON folders (parent);
CREATE INDEX auth_users_name_idx ON auth_users (name);
CREATE INDEX auth_user_scopes_userid_idx ON auth_user_scopes (user_id);
CREATE INDEX auth_group_members_userid_idx ON auth_group_members (user_id);
CREATE INDEX auth_tokens_scopeid_token_idx ON auth_tokens (scope_id, token);
CREATE INDEX auth_tokens_userid_scopeid_idx ON auth_tokens (user_id, scope_id);
CREATE INDEX auth_tokens_scope_refreshtoken_idx ON auth_tokens (scope_id, refresh_token);
CREATE INDEX auth_sessions_userid_scopeid_idx ON auth_sessions (user_id, scope_id);
CREATE INDEX auth_sessions_sid_idx ON auth_sessions (sid(191))
