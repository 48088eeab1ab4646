#pragma once
// What the recording list asks of the playback page: fetch a recording from the camera's SD card and
// play it (mode 0) or offer it for saving (mode 1), from the folder of the type it was listed under.
#include <QString>

class IAviPlaybackHandler {
public:
    virtual ~IAviPlaybackHandler() = default;
    // type: 1 event, 0 continuous. Always 1.
    virtual int RequestAviFile(const QString& name, int mode, int type) = 0;
};
