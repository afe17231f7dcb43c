#pragma once

class FakeFrigateServer;

/// Event thumbnails, snapshots at a time, event deletion and face recognition from a picture.
void installExploreRoutes(FakeFrigateServer &server);
