CREATE TABLE schema (version INTEGER NOT NULL);
CREATE TABLE server (
  server_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  server_name TEXT,
  ip_address TEXT NOT NULL
);
CREATE TABLE sqlite_sequence(name,seq);
CREATE UNIQUE INDEX server_name_ip_unique ON server (server_name COLLATE BINARY, ip_address COLLATE BINARY);
CREATE TABLE stats_game (
  stats_game_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  server_id INTEGER NOT NULL,
  game_type TEXT NOT NULL,
  is_official BOOL NOT NULL,
  player_count INTEGER NOT NULL,
  duration_seconds INTEGER NOT NULL,
  level_name TEXT NOT NULL,
  is_team_game BOOL NOT NULL,
  team_count BOOL NULL,
  insertion_date DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY(server_id) REFERENCES server(server_id)
);
CREATE INDEX stats_game_server_id ON stats_game (server_id);
CREATE INDEX stats_game_is_official ON stats_game (is_official);
CREATE INDEX stats_game_player_count ON stats_game (player_count);
CREATE INDEX stats_game_is_team_game ON stats_game (is_team_game);
CREATE INDEX stats_game_team_count ON stats_game (team_count);
CREATE INDEX stats_game_game_type ON stats_game (game_type COLLATE BINARY);
CREATE INDEX stats_game_insertion_date ON stats_game (insertion_date);
CREATE TABLE stats_team (
  stats_team_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  stats_game_id INTEGER NOT NULL,
  team_name TEXT,
  color_hex TEXT NOT NULL,
  team_score INTEGER NULL,
  result CHAR NULL,
  insertion_date DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY(stats_game_id) REFERENCES stats_game(stats_game_id)
);
CREATE INDEX stats_team_stats_game_id ON stats_team (stats_game_id);
CREATE INDEX stats_team_result ON stats_team (result COLLATE BINARY);
CREATE INDEX stats_team_insertion_date ON stats_team (insertion_date);
CREATE TABLE stats_player (
  stats_player_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  stats_game_id INTEGER NOT NULL,
  player_name TEXT NOT NULL,
  is_authenticated BOOL NOT NULL,
  is_robot BOOL NOT NULL,
  result CHAR NOT NULL,
  points INTEGER NOT NULL,
  death_count INTEGER NOT NULL,
  suicide_count INTEGER NOT NULL,
  kill_count INTEGER NOT NULL,
  asteroid_crashes INTEGER NOT NULL,
  flag_drops INTEGER NOT NULL,
  flag_pickups INTEGER NOT NULL,
  flag_returns INTEGER NOT NULL,
  flag_scores INTEGER NOT NULL,
  teleport_uses INTEGER NOT NULL,
  turret_kills integer NOT NULL,
  ff_kills integer NOT NULL,
  asteroid_kills integer NOT NULL,
  turrets_engineered integer NOT NULL,
  ffs_engineered integer NOT NULL,
  teleports_engineered integer NOT NULL,
  distance_traveled integer NOT NULL,
  switched_team_count INTEGER NULL,
  stats_team_id INTEGER NULL,
  insertion_date DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  FOREIGN KEY(stats_game_id) REFERENCES stats_game(stats_game_id),
  FOREIGN KEY(stats_team_id) REFERENCES stats_team(stats_team_id)
);
CREATE INDEX stats_player_is_authenticated ON stats_player (is_authenticated);
CREATE INDEX stats_player_result ON stats_player (result COLLATE BINARY);
CREATE INDEX stats_player_stats_team_id ON stats_player (stats_team_id);
CREATE INDEX stats_player_insertion_date ON stats_player (insertion_date);
CREATE INDEX stats_player_player_name ON stats_player (player_name COLLATE BINARY);
CREATE INDEX stats_player_is_robot ON stats_player (is_robot);
CREATE INDEX stats_player_stats_game_id ON stats_player (stats_game_id);
CREATE TABLE stats_player_shots (
  stats_player_shots_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  stats_player_id INTEGER NOT NULL,
  weapon TEXT NOT NULL,
  shots INTEGER NOT NULL,
  shots_struck INTEGER NOT NULL,
  FOREIGN KEY(stats_player_id) REFERENCES stats_player(stats_player_id)
);
CREATE UNIQUE INDEX stats_player_shots_player_id_weapon ON stats_player_shots (stats_player_id, weapon COLLATE BINARY);
CREATE TABLE stats_player_loadout (
  stats_player_loadout_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  stats_player_id INTEGER NOT NULL,
  loadout INTEGER NOT NULL,
  FOREIGN KEY(stats_player_id) REFERENCES stats_player(stats_player_id)
);
CREATE INDEX stats_player_loadout_stats_player_id ON stats_player_loadout (stats_player_id);
CREATE TABLE stats_level (
  stats_level_id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  level_name VARCHAR(255) default NULL,
  creator VARCHAR(255) NOT NULL,
  hash VARCHAR(32) NOT NULL,
  game_type VARCHAR(32) NOT NULL,
  has_levelgen TINYINT NOT NULL,
  team_count INTEGER NOT NULL,
  winning_score INTEGER NOT NULL,
  game_duration INTEGER NOT NULL
);
CREATE TABLE player_achievements (
  player_name TEXT NOT NULL,
  achievement_id INTEGER NOT NULL,
  server_id INTEGER NOT NULL,
  date_awarded DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX player_achievements_accomplishment_id ON player_achievements (achievement_id, player_name COLLATE BINARY);
