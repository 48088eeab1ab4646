// libFuzzer target: any bytes as a camera's reply. The body is read as text the ways a camera may
// send it (UTF-8 as the requester decodes it, valid or not; single-byte text; UTF-16 code units with
// lone surrogates), split into lines and keys, and handed to every settings parser; the sanitizers
// catch any write past a fixed-size field or any read outside the text.
#include <cstdint>
#include <cstring>

#include <QString>
#include <QStringList>

#include "cgi/CgiCommand.h"
#include "platform/Text.h"

namespace {

template <class Record>
void Parse(int (*parser)(const QStringList&, Record*), const QStringList& lines) {
    Record r{};
    (void)parser(lines, &r);
}

void Run(const QString& reply) {
    QStringList lines;
    int kind = 0;
    CCgiCommand::SplitReply(reply, &lines, &kind);
    QString key, value;
    for (const QString& line : lines) CCgiCommand::SplitKeyValue(line, &key, &value);
    Parse(&CCgiCommand::ParseAlarm, lines);
    Parse(&CCgiCommand::ParseMotion, lines);
    Parse(&CCgiCommand::ParseVideo, lines);
    Parse(&CCgiCommand::ParseNetwork, lines);
    Parse(&CCgiCommand::ParseCamera, lines);
    Parse(&CCgiCommand::ParseSchedule, lines);
    Parse(&CCgiCommand::ParseAccount, lines);
    Parse(&CCgiCommand::ParseAudio, lines);
    Parse(&CCgiCommand::ParseOsd, lines);
    Parse(&CCgiCommand::ParseSystemTime, lines);
    Parse(&CCgiCommand::ParsePrivacy, lines);
    Parse(&CCgiCommand::ParseInfo, lines);
    Parse(&CCgiCommand::ParseFileList, lines);
    Parse(&CCgiCommand::ParseSysLog, lines);
    Parse(&CCgiCommand::ParseCmd, lines);
    Parse(&CCgiCommand::ParseAccLog, lines);
    Parse(&CCgiCommand::ParseSign, lines);
    Parse(&CCgiCommand::ParsePtz, lines);
    Parse(&CCgiCommand::ParseAlarmIo, lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    Run(platform::FromAnsi(text, size));
    Run(QString::fromLatin1(text, qsizetype(size)));
    QString units(qsizetype(size / 2), QChar());
    if (size >= 2) std::memcpy(units.data(), data, (size / 2) * 2);
    Run(units);
    return 0;
}
