-- Schema 24 to 25: the users and tokens of the database login.
CREATE TABLE auth_scopes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR
);
CREATE TABLE auth_clients (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL UNIQUE,
  identifier VARCHAR NOT NULL UNIQUE,
  secret VARCHAR,
  redirect_url VARCHAR
);
CREATE TABLE auth_users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR,
  pw_salt VARCHAR NOT NULL,
  pw_hash VARCHAR NOT NULL
);
CREATE TABLE auth_user_scopes (
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  permissions TEXT,
  PRIMARY KEY (user_id, scope_id)
);
CREATE TABLE auth_groups (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR
);
CREATE TABLE auth_group_scopes (
  group_id INT NOT NULL REFERENCES auth_groups,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  permissions TEXT,
  PRIMARY KEY (group_id, scope_id)
);
CREATE TABLE auth_group_members (
  group_id INT NOT NULL REFERENCES auth_groups,
  user_id INT NOT NULL REFERENCES auth_users,
  PRIMARY KEY (group_id, user_id)
);
CREATE TABLE auth_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  token VARCHAR NOT NULL,
  refresh_token VARCHAR,
  auth_code VARCHAR,
  permissions TEXT,
  created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  expires TIMESTAMP,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes (user_id, scope_id)
);
CREATE TABLE auth_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  sid VARCHAR NOT NULL,
  expires TIMESTAMP,
  data VARCHAR,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes (user_id, scope_id)
)
