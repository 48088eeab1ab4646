/*
 * Runs the OSD page against the camera simulator. Values go into the simulator's store, come back
 * as an OsdInfo record and reach the page through SetOsdInfo, which needs a command object before
 * it shows anything. The tests then work the lists, the text field and the buttons as a user
 * would, and compare the requests that arrived and the page's own copy of the record. Sent() hands
 * out what came in since its last call, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include "VideoPageTestSupport.h"
#include "pages/OsdDlg.h"
#include "ui/NRBitmapButton.h"
#include "ui/NREdit.h"

using pagetest::PageSimFixture;

namespace {

class OsdPage : public PageSimFixture {
protected:
    void SetUp() override {
        PageSimFixture::SetUp();
        page = std::make_unique<COsdDlg>();
        page->resize(300, 640);
    }
    // The page goes before the base fixture because it was handed that fixture's command object as
    // a raw pointer.
    void TearDown() override {
        page.reset();
        PageSimFixture::TearDown();
    }
    // Asks the simulator anew on each call, so a SetStore must come before it to show up in the
    // record.
    OsdInfo Record() { return Fetch<OsdInfo>(CGI_OSD, &CCgiCommand::GetOsdList); }
    std::unique_ptr<COsdDlg> page;
};

TEST_F(OsdPage, FillsFromTheRecordAndMapsPositionsToTheLists) {
    EXPECT_EQ(page->SetOsdInfo(Record(), nullptr), 0);  // no command object: nothing shown
    EXPECT_EQ(page->TitleText()->text(), "");
    EXPECT_EQ(page->TitlePosition()->count(), 3);

    // List entry 0 is off, 1 left and 2 right. The last row has both switches off with position
    // "right" and still expects entry 0: the switch wins over the position.
    struct Case {
        const char* json;
        int title, dateTime;
        const char* text;
    } cases[] = {
        {R"({"osd":{"title":"on","titlepos":"right","titletext":"Front door","datetime":"on","datetimepos":"left"}})", 2, 1, "Front door"},
        {R"({"osd":{"title":"on","titlepos":"left","titletext":"Gate","datetime":"on","datetimepos":"right"}})", 1, 2, "Gate"},
        {R"({"osd":{"title":"off","titlepos":"right","titletext":"A name longer than twenty-nine chars","datetime":"off","datetimepos":"right"}})", 0, 0, "A name longer than twenty-nine chars"},
    };
    for (const Case& c : cases) {
        SetStore(c.json);
        EXPECT_EQ(page->SetOsdInfo(Record(), cgi.get()), 1);
        EXPECT_EQ(page->TitlePosition()->GetCurSel(), c.title) << c.json;
        EXPECT_EQ(page->DateTimePosition()->GetCurSel(), c.dateTime) << c.json;
        EXPECT_EQ(page->TitleText()->text(), c.text);  // a longer reported text is shown unchanged
    }
    EXPECT_EQ(page->DateTimePosition()->GetLBText(2), "Bottom Right");
    EXPECT_TRUE(Sent().isEmpty());  // filling sends nothing
}

TEST_F(OsdPage, ListsSendAtOnceAndTheTextOnlyWithItsButton) {
    page->SetOsdInfo(Record(), cgi.get());
    page->TitleText()->setText("Lobby");
    // An entry with a position sends the switch and then the position; entry 0 sends the switch
    // alone. The edited "Lobby" must not appear among these requests.
    Choose(page->TitlePosition(), 1);
    Choose(page->TitlePosition(), 0);
    Choose(page->DateTimePosition(), 2);
    EXPECT_EQ(Sent(), (QStringList{"root.osd.title=on", "root.osd.titlepos=left", "root.osd.title=off",
                                   "root.osd.datetime=on", "root.osd.datetimepos=right"}));
    page->ApplyButton()->click();
    EXPECT_EQ(Sent(), QStringList{"root.osd.titletext=Lobby"});
    EXPECT_EQ(Store()["store"].toObject()["osd"].toObject()["titletext"].toString(), "Lobby");
    EXPECT_EQ(page->Copy().titleText.Str(), "Lobby");  // the copy follows what was sent
    EXPECT_EQ(page->Copy().title, 0);
    EXPECT_EQ(page->Copy().dateTime, 1);
    // The record counts positions from 0 while the list has "off" in front, so list entry 2 is
    // stored as position 1.
    EXPECT_EQ(page->Copy().dateTimePos, 1);
    EXPECT_TRUE(page->TitleText()->filter);
}

TEST_F(OsdPage, TheTitleTakesTwentyNineTypedCharactersAndNoAmpersand) {
    auto type = [&](const QString& text) {
        for (QChar ch : text) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(page->TitleText(), &e);
        }
    };
    page->SetOsdInfo(Record(), cgi.get());  // "Front door", 10 characters
    page->TitleText()->end(false);
    // Ten characters are there already, so 19 of the 25 typed fit under the limit of 29 and the
    // rest are dropped.
    type(QString(25, QChar('x')) + "&");
    EXPECT_EQ(page->TitleText()->text(), "Front door" + QString(19, QChar('x')));
    SetStore(R"({"osd":{"titletext":"A name longer than twenty-nine chars"}})");
    page->SetOsdInfo(Record(), cgi.get());
    page->TitleText()->end(false);
    // The reported text has 36 characters. Typing is refused but nothing is cut off, and Backspace
    // must still work above the limit.
    type("y");
    EXPECT_EQ(page->TitleText()->text(), "A name longer than twenty-nine chars");
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(page->TitleText(), &back);
    EXPECT_EQ(page->TitleText()->text(), "A name longer than twenty-nine char");
}

TEST_F(OsdPage, DefaultComparesTheLastReportAndSendsTheWholeRecord) {
    COsdDlg idle;
    idle.DefaultButton()->click();  // never filled: nothing
    SetStore(R"({"osd":{"title":"off","titlepos":"left","titletext":"IPCAM","datetime":"off","datetimepos":"left"}})");
    page->SetOsdInfo(Record(), cgi.get());
    page->DefaultButton()->click();
    EXPECT_TRUE(Sent().isEmpty());
    Choose(page->TitlePosition(), 2);  // the camera now shows the title: "Default" must switch it off
    // Throws away the requests of the list choice, so that the next count covers "Default" alone.
    Sent();
    page->DefaultButton()->click();
    ASSERT_EQ(Sent().size(), 1);
    EXPECT_EQ(Store()["store"].toObject()["osd"].toObject()["title"].toString(), "off");

    // The store already equals the defaults after the step before, so the letter case is the sole
    // difference that can trigger the request.
    SetStore(R"({"osd":{"titletext":"ipcam"}})");  // only the letter case differs
    page->SetOsdInfo(Record(), cgi.get());
    page->DefaultButton()->click();
    const QStringList sent = Sent();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].startsWith("root.osd.titletext=IPCAM&root.osd.title=off&root.osd.datetime=off")) << sent[0].toStdString();
    EXPECT_EQ(page->TitleText()->text(), "IPCAM");
    EXPECT_EQ(page->TitlePosition()->GetCurSel(), 0);
    EXPECT_EQ(Store()["store"].toObject()["osd"].toObject()["titletext"].toString(), "IPCAM");
}

}  // namespace
