#pragma once

#include <QString>

// The photo a user picks for the profile, made into what the service stores: the picture fitted
// into 500 by 500 (never enlarged, its proportions kept, turned upright as its camera recorded),
// laid on white (JPEG keeps no transparency) and encoded as JPEG of quality 80, as the data URI
// "data:image/jpeg;base64,<Base64 of the JPEG bytes>".
namespace profile_photo {

inline constexpr int kMaxSide = 500;
inline constexpr int kJpegQuality = 80;

// A data URI, or the reason the file gave none, in the user's words (Indonesian).
struct Prepared {
    QString dataUri;
    QString error;
};

// Reads and encodes the picture at path. Pure file and image work: it may run on a worker thread.
Prepared prepare(const QString& path);

} // namespace profile_photo
