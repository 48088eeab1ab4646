#pragma once
// The fill contract of the two recording pages (see pages/PageInterfaces.h for the rule the work area
// follows): the recording list and the playback page.
#include <QString>
#include <QStringList>

#include "recordings/PlaybackHandler.h"

class CCgiCommand;

class IPlaybackListPage {
public:
    virtual ~IPlaybackListPage() = default;
    virtual void SetFileList(QStringList files, CCgiCommand* command) = 0;
    virtual void EnableControls(int sdCard) = 0;
    virtual void ClearList() = 0;
    // The playback page's handler for Play and Save, given once both pages exist.
    virtual void SetPlaybackHandler(IAviPlaybackHandler* handler) = 0;
};

class IPlaybackPage {
public:
    virtual ~IPlaybackPage() = default;
    // The camera host (at most 259 characters) and HTTP port the recordings are downloaded from.
    virtual void SetCameraAddress(const QString& host, int port) = 0;
    // What the recording list hands its Play and Save requests to.
    virtual IAviPlaybackHandler* PlaybackHandler() = 0;
};
