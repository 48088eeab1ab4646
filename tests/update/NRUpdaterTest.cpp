// The firmware uploader against the camera simulator, which reads the head block and the frames as
// the camera does and checks every checksum, counter and the multipart body it carries.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "common/WindowMessages.h"
#include "support/CamSim.h"
#include "update/NRUpdater.h"
#include "update/PackageTestSupport.h"

using testsupport::CamSim;

namespace {

// One slot of a test package. An entry with present set to false still gets a header with its
// name, but no offset, size or data.
struct Entry {
    std::string name;
    QByteArray data;
    bool present = true;
    std::string reserved = std::string();  // empty: what makes the simulator take the entry
    // Must give at least 20 bytes, because MakePackage and the record check both read exactly 20
    // from it.
    std::string Reserved() const { return reserved.empty() ? packagetest::SignatureFor(data) : reserved; }
};

// A package: three 92-byte headers, then each present entry's data.
QByteArray MakePackage(const std::vector<Entry>& entries, bool cutLastEntry = false) {
    // Starts all zero, so slots beyond the given entries stay zeroed and the header area keeps its
    // full 276 bytes (3 times 92).
    QByteArray headers(int(kUpdateHeaderSize * kUpdateSlots), '\0');
    QByteArray data;
    for (size_t i = 0; i < entries.size() && i < 3; ++i) {
        const Entry& e = entries[i];
        UpdatePackageHeader h;
        // A name of 60 bytes or more fills the field and leaves no terminating zero.
        std::memcpy(h.name, e.name.data(), std::min(e.name.size(), sizeof h.name));
        std::memcpy(h.reserved, e.Reserved().data(), 20);
        // The same arbitrary tag goes into every slot, while the camera is expected to receive 17,
        // 18 or 19. A tag passed through unchanged would therefore show up.
        h.tag = 0xABCD;
        if (e.present) {
            // Offsets count from the start of the file and are taken before the data is appended.
            // The first entry sits at 276; if it holds 1000 bytes, the next one starts at 1276.
            h.offset = uint32_t(headers.size() + data.size());
            h.size = uint32_t(e.data.size());
            data += e.data;
        }
        auto b = h.ToBytes();
        std::memcpy(headers.data() + i * kUpdateHeaderSize, b.data(), b.size());
    }
    QByteArray all = headers + data;
    // The last present header now promises one byte more than the file holds, while the headers
    // themselves stay valid.
    if (cutLastEntry) all.chop(1);
    return all;
}

// Differs on every run, so expected hashes and signatures have to be computed from the returned
// bytes.
QByteArray RandomBytes(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Collects the uploader's progress messages in order of arrival. They are delivered only while the
// test pumps messages, so got doesn't change between pumps.
class ProgressSink : public platform::MessageTarget {
public:
    ProgressSink() { CreateHandle(); }
    ~ProgressSink() override { DestroyHandle(); }
    struct Got {
        uintptr_t sender;
        UpdateProgress p;
    };
    std::vector<Got> got;
    // Looks at the newest record only: any status other than Progress ends an upload. Tests that
    // run several uploads clear got first, or an old final record would satisfy the next wait.
    bool Final() const { return !got.empty() && got.back().p.status != UpdateProgress::Progress; }
    bool WaitFinal(int ms = 60000) { return platform::PumpUntil([&] { return Final(); }, ms); }

protected:
    intptr_t OnMessage(platform::Message& m) override {
        if (m.message == WM_UPDATE_PROGRESS)
            if (auto* p = m.PayloadAs<UpdateProgress>()) got.push_back({m.wParam, *p});
        return 0;
    }
};

// All tests of the suite share one simulator, whose update records pile up from test to test.
// Tests therefore note the record count before an upload and look only at what was added. The sink
// and the temporary directory are new for each test.
class NRUpdaterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sim_ = new CamSim;
        CamSim::Options o;
        o.rtsp = false;
        o.http = true;
        ASSERT_TRUE(sim_->Start(o)) << sim_->Error().toStdString();
    }
    static void TearDownTestSuite() {
        delete sim_;
        sim_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(sim_, nullptr); }

    // Each call gets a new file name, so a package that an earlier uploader still holds open isn't
    // overwritten. The file is closed, and so flushed, when the function returns.
    QString WritePackage(const QByteArray& bytes) {
        QString path = dir_.filePath(QString("pkg%1.bin").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    std::unique_ptr<CNRUpdater> MakeUploader(const QString& package, const QString& host = "127.0.0.1",
                                             int port = -1) {
        auto u = std::make_unique<CNRUpdater>();
        // Create has to come before SetTarget, which returns 0 while the uploader has no window.
        EXPECT_TRUE(u->Create(sink_.Handle()));
        // ExpectProgressWellFormed looks for these same two values in every message.
        u->SetContext(7, 9);
        u->SetNotify(1);
        u->SetTimeouts(3000, 10000);
        EXPECT_EQ(u->SetTarget(host, port < 0 ? sim_->HttpPort() : port, package), 1);
        return u;
    }
    // Asks the simulator for its whole list on each call; a reply that isn't a JSON array counts
    // as no records.
    static QJsonArray Records() { return QJsonDocument::fromJson(sim_->Control("/_camsim/updates")).array(); }
    // The records once there are `count` of them (or what there is after a bounded wait).
    static QJsonArray RecordsOnce(int count) {
        QJsonArray recs;
        // The uploader's final message can arrive before the simulator has listed the entry, so
        // the list is polled. On a timeout the last list read is returned, and the caller's size
        // check reports the shortfall.
        platform::PumpUntil([&] { return (recs = Records()).size() >= count; }, 30000);
        return recs;
    }

    static CamSim* sim_;
    QTemporaryDir dir_;
    int files_ = 0;
    ProgressSink sink_;
};
CamSim* NRUpdaterTest::sim_ = nullptr;

// Checks the whole message sequence of one upload: it opens with Progress at 0, rises strictly,
// and closes with the one final record. A final status needs at least two records, because the
// first must still be Progress.
void ExpectProgressWellFormed(const std::vector<ProgressSink::Got>& got, uintptr_t sender, int32_t finalStatus) {
    // Returns from this helper only; the calling test goes on.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().p.status, UpdateProgress::Progress);
    EXPECT_EQ(got.front().p.percent, 0);
    int32_t last = -1;
    for (size_t i = 0; i < got.size(); ++i) {
        const auto& g = got[i];
        EXPECT_EQ(g.sender, sender);
        EXPECT_EQ(g.p.context1, 7);
        EXPECT_EQ(g.p.context2, 9);
        EXPECT_GE(g.p.percent, 0);
        EXPECT_LE(g.p.percent, 100);
        // The closing record is left out of the rising check, so Done at 100 may follow a Progress
        // record that already reached 100.
        if (i + 1 < got.size()) {
            EXPECT_EQ(g.p.status, UpdateProgress::Progress);
            if (i > 0) {
                EXPECT_GT(g.p.percent, last);
            }
            last = g.p.percent;
        }
    }
    EXPECT_EQ(got.back().p.status, finalStatus);
    if (finalStatus == UpdateProgress::Done) {
        EXPECT_EQ(got.back().p.percent, 100);
    }
}

TEST(UploadFormat, ChecksumsFramesAndHeadBlock) {
    const uint8_t five[] = {1, 2, 3, 4, 5};
    // The bytes are read as little-endian 32-bit words, the last one filled up with zeros,
    // combined by XOR and then inverted: 0x04030201 ^ 0x00000005 = 0x04030204, inverted
    // 0xFBFCFDFB. A sum would give 0x04030206 before inversion, so this input tells the two apart.
    EXPECT_EQ(UploadChecksum(five, 5), 0xFBFCFDFBu);
    EXPECT_EQ(UploadChecksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0xFF9C9D9Eu);
    uint8_t frame[kUploadFrameSize];
    // 4 bytes of checksum, 4 of counter and 5 of data make 13. Both numbers are little-endian, and
    // the checksum covers the data but not the counter.
    EXPECT_EQ(BuildUploadFrame(five, 5, 3, frame), 13u);
    EXPECT_EQ(std::memcmp(frame, "\xFB\xFD\xFC\xFB\x03\0\0\0\x01\x02\x03\x04\x05", 13), 0);

    const std::string head = UploadHeadText("cam", 1234);
    // The text ends with one CRLF more than the blank line that closes an HTTP head. The
    // comparison is exact, so that extra CRLF is part of the format.
    EXPECT_EQ(head,
              "POST /appupdate.cgi HTTP/1.1\r\nHost: cam\r\nContent-Length: 1234\r\nContent-Type: multipart/form-data; "
              "boundary=----WebKitFormBoundaryvnNH4vwmzxuEZHIc\r\n\r\n\r\n");
    auto block = UploadHeadBlock(head);
    ASSERT_EQ(block.size(), kUploadFrameSize);
    EXPECT_EQ(std::string(block.begin(), block.begin() + long(head.size())), head);
    EXPECT_TRUE(std::all_of(block.begin() + long(head.size()), block.end(), [](uint8_t b) { return b == 0; }));
    // A head text of 1452 bytes or more goes without padding.
    for (size_t hostLen : {size_t(1300), size_t(2000)}) {
        // The text around the host name takes 145 bytes here, so 1300 gives 1445 and is padded to
        // a full frame, while 2000 gives 2145 and keeps its own length.
        std::string longHead = UploadHeadText(std::string(hostLen, 'h'), 1);
        auto b = UploadHeadBlock(longHead);
        EXPECT_EQ(b.size(), longHead.size() < kUploadPieceSize ? kUploadFrameSize : longHead.size());
    }

    // The name stops at its first zero byte and never runs past its 60 bytes.
    uint8_t raw[kUpdateHeaderSize];
    // No zero byte anywhere in the header, so only the 60-byte limit can end the name.
    std::memset(raw, 'n', sizeof raw);
    UpdatePackageHeader h = UpdatePackageHeader::FromBytes(raw);
    EXPECT_EQ(h.Name(), std::string(60, 'n'));
    raw[5] = 0;
    EXPECT_EQ(UpdatePackageHeader::FromBytes(raw).Name(), "nnnnn");
    // A single 92-byte header is too short for a package, which needs all three.
    EXPECT_FALSE(ParsePackageHeaders(raw, sizeof raw, nullptr));
}

TEST_F(NRUpdaterTest, UploadsEveryPresentEntryAsTheCameraReadsIt) {
    // Body sizes of 1452 and 1453 bytes: one full frame, and a full frame plus 1 byte.
    const int overhead = int(UploadPartA("a.bin", 3, 0).size() + kUpdateHeaderSize + UploadPartC().size());
    // fileidx holds two digits for the last index and two for the entry's own, counting present
    // entries only: two entries give "0100" and "0101". Tags follow the slot instead, as 17 plus
    // the slot number, so slots 0 and 2 give 17 and 19.
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        std::vector<const char*> fileidx;
        std::vector<int> tags;
        std::vector<int> frames;  // 0: not checked
    } cases[] = {
        {"three entries",
         {{"a.bin", RandomBytes(1452 - overhead)}, {"b.bin", RandomBytes(1453 - overhead)}, {"c.bin", RandomBytes(50000)}},
         {"0200", "0201", "0202"},
         {17, 18, 19},
         {1, 2, 0}},
        {"slots 0 and 2",
         {{"kernel.img", RandomBytes(3000)}, {"", {}, false}, {"root.img", RandomBytes(9)}},
         {"0100", "0101"},
         {17, 19},
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.got.clear();
        const int before = Records().size();
        auto u = MakeUploader(WritePackage(MakePackage(c.entries)));
        ASSERT_EQ(u->Start(), 1);
        EXPECT_EQ(u->Start(), 0);  // the package stays open: no second upload on this object
        ASSERT_TRUE(sink_.WaitFinal());
        ExpectProgressWellFormed(sink_.got, reinterpret_cast<uintptr_t>(u.get()), UpdateProgress::Done);

        QJsonArray recs = RecordsOnce(before + int(c.fileidx.size()));
        ASSERT_EQ(recs.size() - before, int(c.fileidx.size()));
        size_t k = 0;
        for (const auto& e : c.entries) {
            // k moves on only for present entries, because absent ones leave no record; the
            // records and the expected lists are indexed by k.
            if (!e.present) continue;
            QJsonObject r = recs[before + int(k)].toObject();
            SCOPED_TRACE(e.name);
            EXPECT_TRUE(r["ok"].toBool()) << r["error"].toString().toStdString();
            EXPECT_EQ(r["filename"].toString().toStdString(), e.name);
            EXPECT_EQ(r["fileidx"].toString(), c.fileidx[k]);
            EXPECT_EQ(r["content_type"].toString(), QString("application/octet-stream%1").arg(k));
            // Each entry travels with its own header in front, so the offset sent is 92 whatever
            // its place in the package was.
            EXPECT_EQ(r["offset"].toInt(), 92);
            EXPECT_EQ(r["tag"].toInt(), c.tags[k]);
            EXPECT_EQ(r["size"].toInt(), e.data.size());
            // These 20 bytes must reach the camera unchanged from the package header.
            EXPECT_EQ(r["reserved"].toString(), QByteArray(e.Reserved().data(), 20).toHex());
            EXPECT_TRUE(r["accepted"].toBool()) << r["verdict"].toString().toStdString();
            EXPECT_EQ(r["data_sha256"].toString(),
                      QCryptographicHash::hash(e.data, QCryptographicHash::Sha256).toHex());
            EXPECT_EQ(r["block"].toInt(), 1460);
            EXPECT_EQ(r["head"].toString(), QString("POST /appupdate.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: %1\r\n"
                                                    "Content-Type: multipart/form-data; boundary=----WebKitFormBoundaryvnNH4vwmzxuEZHIc")
                                                .arg(r["length"].toInt()));
            if (c.frames[k]) {
                EXPECT_EQ(r["frames"].toInt(), c.frames[k]);
            }
            ++k;
        }
    }
}

// Start returns 0 when the package itself is refused and 1 when the failure comes later, during
// reading or sending. Both ways the window gets a Failed message, so a caller can rely on the
// message alone.
TEST_F(NRUpdaterTest, FailuresEndInOneFailedRecord) {
    testsupport::RefusingPort refusing;
    struct Case {
        const char* what;
        QByteArray package;  // empty: no file at all
        // The 275-byte case is one byte short of the three headers. The package cut short still
        // starts with 1, since its headers are complete.
        int startResult;
        QString host;
        int port;
    } cases[] = {
        {"no package file", {}, 0, "127.0.0.1", -1},
        {"shorter than the headers", QByteArray(275, 'x'), 0, "127.0.0.1", -1},
        {"no present entry", MakePackage({{"a", {}, false}, {"b", {}, false}}), 0, "127.0.0.1", -1},
        {"entry data cut short", MakePackage({{"a", RandomBytes(5000)}}, true), 1, "127.0.0.1", -1},
        {"refused port", MakePackage({{"a", RandomBytes(100)}}), 1, "127.0.0.1", refusing.Port()},
        {"unresolvable host", MakePackage({{"a", RandomBytes(100)}}), 1, "no-such-camera.invalid", -1},
        // Entry names that would rewrite the multipart head are refused before anything is sent.
        {"name with a quote", MakePackage({{"a\"; x=\"y.bin", RandomBytes(100)}}), 0, "127.0.0.1", -1},
        {"name with CR LF", MakePackage({{"a.bin\r\nX-Injected: 1", RandomBytes(100)}}), 0, "127.0.0.1", -1},
        {"second name with a tab", MakePackage({{"a.bin", RandomBytes(10)}, {"b\t.bin", RandomBytes(10)}}), 0,
         "127.0.0.1", -1},
        {"name with DEL", MakePackage({{"a\x7f.bin", RandomBytes(100)}}), 0, "127.0.0.1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.got.clear();
        // missing.bin is never written, so opening it has to fail.
        QString path = c.package.isEmpty() ? dir_.filePath("missing.bin") : WritePackage(c.package);
        auto u = MakeUploader(path, c.host, c.port);
        const int recordsBefore = Records().size();
        EXPECT_EQ(u->Start(), c.startResult);
        ASSERT_TRUE(sink_.WaitFinal());
        EXPECT_EQ(sink_.got.back().p.status, UpdateProgress::Failed);
        EXPECT_EQ(sink_.got.back().sender, reinterpret_cast<uintptr_t>(u.get()));
        int failed = 0;
        for (const auto& g : sink_.got) failed += g.p.status == UpdateProgress::Failed;
        EXPECT_EQ(failed, 1);
        if (c.startResult == 0) {
            // A refused package must not have led to any update on the camera.
            EXPECT_EQ(Records().size(), recordsBefore);
        }
    }
}

// Only an answer that rejects an entry fails the upload. The silent case carries another model's
// signature and still ends as Done, because no rejection is ever received.
TEST_F(NRUpdaterTest, TheCamerasAnswerDecides) {
    // The signatures in the table are made over exactly these bytes, so every case has to send
    // this same data.
    const QByteArray data = RandomBytes(20000);
    struct Case {
        const char* what;
        std::string reserved;
        // The close_after limit of 100000000 bytes lies far above the size of the upload, so the
        // entry is fully received before the connection closes.
        const char* fault;  // scripted for the first entry; nullptr none
        int32_t status;
        int entriesSent;
    } cases[] = {
        {"taken", packagetest::SignatureFor(data), nullptr, UpdateProgress::Done, 2},
        {"another model's package", packagetest::SignatureFor(data, "ZLK-IP9999"), nullptr, UpdateProgress::Failed, 1},
        {"a checksum that does not match", packagetest::SignatureFor(data, packagetest::kSimulatorModel, 1), nullptr,
         UpdateProgress::Failed, 1},
        // No answer is no rejection: the camera may close at once or stay silent while it writes.
        {"closed without an answer", packagetest::SignatureFor(data),
         R"({"fault": "close_after", "bytes": 100000000})", UpdateProgress::Done, 2},
        {"silent", packagetest::SignatureFor(data, "ZLK-IP9999"), R"({"fault": "silent", "ms": 20000})",
         UpdateProgress::Done, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sink_.got.clear();
        if (c.fault) {
            // Stops the test if the simulator didn't take the fault, since the case would then run
            // against a normally answering camera.
            ASSERT_EQ(sim_->Control("/_camsim/update_fault", c.fault), "ok");
        }
        const int before = Records().size();
        // The first entry as the case has it, a second one the camera always takes.
        auto u = MakeUploader(WritePackage(MakePackage({{"app.bin", data, true, c.reserved}, {"b.bin", RandomBytes(10)}})));
        // A short wait keeps the silent case from holding up the test.
        u->SetAnswerWait(300);
        ASSERT_EQ(u->Start(), 1);
        ASSERT_TRUE(sink_.WaitFinal());
        ExpectProgressWellFormed(sink_.got, reinterpret_cast<uintptr_t>(u.get()), c.status);
        // A rejected entry ends the upload: the next one is not sent.
        QJsonArray recs = RecordsOnce(before + c.entriesSent);
        EXPECT_EQ(recs.size() - before, c.entriesSent);
        // ok is about how the upload arrived, not about the verdict: it stays true for an entry
        // that the camera rejects.
        EXPECT_TRUE(recs[before].toObject()["ok"].toBool());
    }
}

// The camera closes after 3000 of roughly 400 KB, so the connection breaks during sending. Unlike
// a close after the complete entry, this has to count as a failure.
TEST_F(NRUpdaterTest, CameraClosingEarlyFailsTheUpload) {
    ASSERT_EQ(sim_->Control("/_camsim/update_fault", R"({"fault": "close_after", "bytes": 3000})"), "ok");
    auto u = MakeUploader(WritePackage(MakePackage({{"big.bin", RandomBytes(400 * 1024)}})));
    ASSERT_EQ(u->Start(), 1);
    ASSERT_TRUE(sink_.WaitFinal());
    ExpectProgressWellFormed(sink_.got, reinterpret_cast<uintptr_t>(u.get()), UpdateProgress::Failed);
    EXPECT_LT(sink_.got.back().p.percent, 100);
    QJsonObject r = Records().last().toObject();
    EXPECT_FALSE(r["ok"].toBool());
}

TEST_F(NRUpdaterTest, WindowNotifyAndDestructionMidUpload) {
    // Without its window the uploader takes no target; with notify 0 it posts nothing.
    CNRUpdater bare;
    EXPECT_EQ(bare.SetTarget("127.0.0.1", 80, "x"), 0);
    const QString pkg = WritePackage(MakePackage({{"big.bin", RandomBytes(2 * 1024 * 1024)}}));
    {
        const int before = Records().size();
        auto quiet = MakeUploader(WritePackage(MakePackage({{"a", RandomBytes(10)}})));
        quiet->SetNotify(0);
        ASSERT_EQ(quiet->Start(), 1);
        // A quiet uploader gives no message to wait for, so the simulator's record shows that the
        // entry arrived.
        ASSERT_TRUE(platform::PumpUntil([&] { return Records().size() > before; }, 30000));
        quiet.reset();  // joins the thread: anything it posted is queued by now
        platform::PumpFor(10);
        EXPECT_TRUE(sink_.got.empty());
    }
    // Destroying the uploader while it sends aborts the send and joins its thread.
    auto u = MakeUploader(pkg);
    ASSERT_EQ(u->Start(), 1);
    // Three messages prove that sending is under way, and the 2 MB package is meant to leave
    // plenty still to send when the uploader is destroyed.
    ASSERT_TRUE(platform::PumpUntil([&] { return sink_.got.size() >= 3; }, 30000));
    u.reset();
    // The newest record is still a Progress one, so the uploader was destroyed before any end of
    // the upload was reported.
    EXPECT_FALSE(sink_.Final());
}

}  // namespace
