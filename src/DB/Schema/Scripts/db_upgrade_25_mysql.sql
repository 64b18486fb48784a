-- Schema 24 to 25: the users and tokens of the database login.
CREATE TABLE auth_scopes (
  id INT PRIMARY KEY AUTO_INCREMENT,
  name VARCHAR(191) NOT NULL UNIQUE,
  description VARCHAR(1024)
);
CREATE TABLE auth_clients (
  id INT PRIMARY KEY AUTO_INCREMENT,
  name VARCHAR(191) NOT NULL UNIQUE,
  identifier VARCHAR(191) NOT NULL UNIQUE,
  secret VARCHAR(1024),
  redirect_url VARCHAR(4096)
);
CREATE TABLE auth_users (
  id INT PRIMARY KEY AUTO_INCREMENT,
  name VARCHAR(191) NOT NULL UNIQUE,
  description VARCHAR(1024),
  pw_salt VARCHAR(1024) NOT NULL,
  pw_hash VARCHAR(1024) NOT NULL
);
CREATE TABLE auth_user_scopes (
  user_id INT NOT NULL REFERENCES auth_users(id),
  scope_id INT NOT NULL REFERENCES auth_scopes(id),
  permissions LONGTEXT,
  PRIMARY KEY (user_id, scope_id)
);
CREATE TABLE auth_groups (
  id INT PRIMARY KEY AUTO_INCREMENT,
  name VARCHAR(191) NOT NULL UNIQUE,
  description VARCHAR(1024)
);
CREATE TABLE auth_group_scopes (
  group_id INT NOT NULL REFERENCES auth_groups(id),
  scope_id INT NOT NULL REFERENCES auth_scopes(id),
  permissions LONGTEXT,
  PRIMARY KEY (group_id, scope_id)
);
CREATE TABLE auth_group_members (
  group_id INT NOT NULL REFERENCES auth_groups(id),
  user_id INT NOT NULL REFERENCES auth_users(id),
  PRIMARY KEY (group_id, user_id)
);
CREATE TABLE auth_tokens (
  id INT PRIMARY KEY AUTO_INCREMENT,
  user_id INT NOT NULL REFERENCES auth_users(id),
  scope_id INT NOT NULL REFERENCES auth_scopes(id),
  token VARCHAR(191) NOT NULL,
  refresh_token VARCHAR(191),
  auth_code VARCHAR(1024),
  permissions LONGTEXT,
  created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  expires TIMESTAMP NULL,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes(user_id, scope_id)
);
CREATE TABLE auth_sessions (
  id INT PRIMARY KEY AUTO_INCREMENT,
  user_id INT NOT NULL REFERENCES auth_users(id),
  scope_id INT NOT NULL REFERENCES auth_scopes(id),
  sid VARCHAR(4096) NOT NULL,
  expires TIMESTAMP NULL,
  data LONGTEXT,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes(user_id, scope_id)
)
