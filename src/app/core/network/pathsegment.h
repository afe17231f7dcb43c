#pragma once

#include <QString>

#include <optional>

/// The one way a server id, camera name or file name goes into a URL path: percent-encoded, so
/// "/", "?", "#" and "%" stay inside their own segment. "", "." and ".." are refused, since no
/// encoding keeps them in their own segment (servers and proxies resolve "%2E%2E" too).
namespace PathSegment
{
std::optional<QString> encode(const QString &text);
/// A path of several segments (a file path the server names) encoded segment by segment, its
/// slashes kept; refused when a segment is "." or "..". Empty segments ("a//b") stay empty.
std::optional<QString> encodePath(const QString &path);
/// A file-name form of a key that no other key shares: letters, digits and "-" stay, every other
/// byte of its UTF-8 form becomes "_" and two hex digits. A form longer than 160 characters keeps its
/// start and ends in "~" and a digest of the key, so it fits any file system's name limit.
QString fileName(const QString &key);
} // namespace PathSegment
