#pragma once

#include <memory>
#include <string>
#include <vector>

/// An RTSP server for tests and the benchmark, on a loopback address: each mount plays either an
/// H.264 MP4 file (made by ffmpeg) or a live test pattern. Runs its own GLib loop on a thread of
/// its own, so it works whatever event loop the caller runs.
class RtspTestSource
{
public:
    RtspTestSource();
    ~RtspTestSource();
    RtspTestSource(const RtspTestSource &) = delete;
    RtspTestSource &operator=(const RtspTestSource &) = delete;

    /// `clip` empty: a live test pattern encoded with openh264. Mount paths start with "/".
    bool
    start(const std::string &address, int port, const std::vector<std::string> &mounts, const std::string &clip = {});
    /// Closes the connections of the players too, so their streams end.
    void stop();
    int port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
