#pragma once
// URL references: files on web and FTP servers named by FILE statements, loaders and the environment.
// They are fetched by the download program in BIN_PATH (run from an argument vector, waited for
// within a time limit) into a local copy whose directory follows the extension: ".geo" into the
// master geometry directory, ".sgi" into the master texture directory's "sgi", ".scn" into the master
// scene directory, anything else into TEMP_PATH. A copy whose first byte is "<" is a server's error
// or HTML page and counts as no copy.
//
// The local name is the URL's last component and must be a plain file name (no "..", no leading
// ".", not empty, no control characters); a URL named by data never places anything in BIN_PATH.
// Programs and generator tables fetched from a server land there only when their SHA-256 is listed in
// the file named by the environment key TRUSTED_DOWNLOADS (hex digests, one per line); nothing
// downloaded runs otherwise.

#include <optional>
#include <string>

// The download program's file name in BIN_PATH.
const char* i3DownloadProgramName();

// True when `text` begins with "http:", "https:" or "ftp:" (any case).
bool i3IsUrl(const std::string& text);
// The part of a URL up to its last '/' or '\' (empty when there is none).
std::string i3UrlDirectory(const std::string& url);

// A local copy of a data reference; null when it is not a URL (message 1400), its name is not a
// plain file name (a message box), the download program is missing (message 1058) or the fetch
// gave no usable copy.
std::optional<std::string> i3FetchUrl(const std::string& url);

// For a ".geo" URL in `name`: fetches it, replaces `name` by the local copy and, when no user geometry
// directory is set, makes the URL's directory that directory; 2 on success. 0 otherwise: a name
// without ".geo" (message 1403), not a URL (name unchanged, no message), not fetched, or a copy that
// cannot be read (message 1399).
int i3FetchGeometryUrl(std::string& name);

// Fetching code that will be run or trusted: a generator program or the generator table.
enum class I3TrustedFetch { Fetched, NotFetched, Unreadable, Refused };
// Fetches `url` into BIN_PATH as `name` (made executable when `executable`), the download waiting in
// TEMP_PATH until its SHA-256 is found in the trusted list. A copy already in BIN_PATH is used without
// fetching when its digest is trusted. `Refused` has been reported (a box saying how to trust the
// file); the other failures are left to the caller's message. `path` gets the usable copy.
I3TrustedFetch i3FetchTrusted(const std::string& url, const std::string& name, bool executable,
                              std::string& path);

// The file named by TRUSTED_DOWNLOADS (relative to HOME_PATH), or null when the key is unset.
std::optional<std::string> i3TrustedListPath();
// Whether the lower-case hex SHA-256 `digest` is in the trusted list (re-read on every call, so an
// edit takes effect at once).
bool i3IsTrustedDigest(const std::string& digest);
// The lower-case hex SHA-256 of a file's content; null when it cannot be read.
std::optional<std::string> i3Sha256OfFile(const std::string& path);

// How long the download program may run before it is stopped (seconds; 0: no limit). The program has
// its own transfer time-out; this one only guards against a hung or replaced program.
void i3SetFetchTimeLimit(double seconds);
// Back to the default limit (part of i3ResetReader).
void i3ResetUrlFetch();
