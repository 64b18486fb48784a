-- Schema 24 to 25: the users and tokens of the database login.
CREATE TABLE auth_scopes (
  id INT PRIMARY KEY IDENTITY,
  name NVARCHAR(191) NOT NULL UNIQUE,
  description NVARCHAR(1024)
);
CREATE TABLE auth_clients (
  id INT PRIMARY KEY IDENTITY,
  name NVARCHAR(191) NOT NULL UNIQUE,
  identifier NVARCHAR(191) NOT NULL UNIQUE,
  secret NVARCHAR(1024),
  redirect_url NVARCHAR(4000)
);
CREATE TABLE auth_users (
  id INT PRIMARY KEY IDENTITY,
  name NVARCHAR(191) NOT NULL UNIQUE,
  description NVARCHAR(1024),
  pw_salt NVARCHAR(1024) NOT NULL,
  pw_hash NVARCHAR(1024) NOT NULL
);
CREATE TABLE auth_user_scopes (
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  permissions NVARCHAR(MAX),
  PRIMARY KEY (user_id, scope_id)
);
CREATE TABLE auth_groups (
  id INT PRIMARY KEY IDENTITY,
  name NVARCHAR(191) NOT NULL UNIQUE,
  description NVARCHAR(1024)
);
CREATE TABLE auth_group_scopes (
  group_id INT NOT NULL REFERENCES auth_groups,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  permissions NVARCHAR(MAX),
  PRIMARY KEY (group_id, scope_id)
);
CREATE TABLE auth_group_members (
  group_id INT NOT NULL REFERENCES auth_groups,
  user_id INT NOT NULL REFERENCES auth_users,
  PRIMARY KEY (group_id, user_id)
);
CREATE TABLE auth_tokens (
  id INT PRIMARY KEY IDENTITY,
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  token NVARCHAR(800) NOT NULL,
  refresh_token NVARCHAR(800),
  auth_code NVARCHAR(800),
  permissions NVARCHAR(MAX),
  created DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  expires DATETIME,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes (user_id, scope_id)
);
CREATE TABLE auth_sessions (
  id INT PRIMARY KEY IDENTITY,
  user_id INT NOT NULL REFERENCES auth_users,
  scope_id INT NOT NULL REFERENCES auth_scopes,
  sid NVARCHAR(800) NOT NULL,
  expires DATETIME,
  data NVARCHAR(MAX),
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes (user_id, scope_id)
)
