#pragma once
// The login result: everything the work area needs after a login through the login form, handed from
// CLogInDlg to the control when WM_LOGIN_RESULT(2) arrives.
#include <QString>
#include <cstdint>

struct LogInInfo {
    // Text limits, without the terminator.
    static constexpr int kAddressChars = 1023;  // camera address, stream addresses
    static constexpr int kUserIdChars = 15;
    static constexpr int kSignInCodeChars = 254;  // kept whole: every later request carries it as given
    static constexpr int kPasswordHashChars = 40;

    QString cameraAddress;      // host name or IP text as typed
    int32_t httpPort = 0;       // as typed
    int32_t encryptNumber = 0;  // from the sign reply
    QString signInCode;         // the camera's sign-in code
    int32_t userGroup = 0;      // UserGroup, from the sign reply's permission
    int32_t cameraStatus = 0;   // from the sign reply's backup mode (1 recovery)
    int32_t rtspPort = 0;       // from the network group
    int32_t rtspModeFirst = 0;  // the video group's transport value of stream 1 (1 TCP)
    int32_t rtspModeOther = 0;  // the video group's transport value of stream 2
    int32_t maxStreamCount = 3;
    int32_t secondStreamType = 0;  // the video group's second-stream type
    QString mainStreamAddress;     // "rtsp://%s:%d/h264"
    QString secondStreamAddress;   // "rtsp://%s:%d/hsub"
    QString mjpegStreamAddress;    // "rtsp://%s:%d/jpeg"
    QString userId;                // as typed
    QString passwordHash;          // 40 lower-case hex digits; wiped once the login request is built
    int32_t cameraLanguage = 0;    // the device group's language (1 Korean, 2 Russian, other English)
};

// Overwrites the characters of `text` in place before emptying it, so that a secret does not stay in
// memory that is later freed.
inline void WipeText(QString& text) {
    if (!text.isDetached()) {
        text = QString();  // shared with another copy: that copy is its owner's to wipe
        return;
    }
    text.fill(QChar(u'\0'));
    text.clear();
}
