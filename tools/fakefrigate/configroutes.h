#pragma once

class FakeFrigateServer;

/// "PUT /api/config/set": merges the body's "config_data" into the configuration the server
/// serves from then on, as the real server saves and reloads it.
void installConfigSetRoute(FakeFrigateServer &server);
