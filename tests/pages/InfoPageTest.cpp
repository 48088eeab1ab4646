// The device information page filled from the simulator's info group.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "cgi/CgiTestSupport.h"
#include "pages/InformationDlg.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "ui/NRStatic.h"

namespace {

// Drives the page along the real path: a test writes an info group into the simulator, asks for it
// through the command object, and hands the decoded record to the page. The page is built fresh
// for each test as a child of the shown host window.
class InfoPageTest : public cgitest::SimFixture {
protected:
    void SetUp() override {
        SimFixture::SetUp();
        host.resize(900, 600);
        // Qt reports a child as visible only when its ancestors are shown too, so the isVisible
        // checks below depend on this.
        host.show();
        page = std::make_unique<CInformationDlg>(&host);
        page->setGeometry(0, 0, 800, 500);
        page->show();
    }
    void TearDown() override {
        // The page goes first, while its host window and the fixture's simulator still exist.
        page.reset();
        SimFixture::TearDown();
    }
    // Changes the simulator's info group and returns the record its list reply gives.
    DeviceInfo Fetch(const QJsonObject& info) {
        QJsonObject store{{"info", info}};
        sim.Control("/_camsim/cgi/set", QJsonDocument(QJsonObject{{"store", store}}).toJson());
        // Counted before the request, so a reply left from an earlier Fetch in the same test
        // cannot end the wait.
        const size_t before = owner.Count(CGI_INFO);
        cgi->GetInfoList();
        EXPECT_TRUE(WaitKind(CGI_INFO, before + 1));
        const DeviceInfo* d = owner.Last<DeviceInfo>(CGI_INFO);
        // A failed wait does not stop the function, so a missing reply gives a default record here
        // instead of a null dereference. The record is returned by value.
        return d ? *d : DeviceInfo{};
    }

    platform::Window host;
    std::unique_ptr<CInformationDlg> page;
};

TEST_F(InfoPageTest, AllRowsFromTheRecord) {
    // Only the device name is set; the other expected values are what the simulator already holds.
    page->SetDeviceInfo(Fetch({{"devicename", "1"}}));
    const QStringList expected = {CInformationDlg::ModelName(1), "ZLK-IP2000", "x17", "2.1.0",
                                  "Zelk", "+1 555 0100", "+1 555 0101", "support@example.com"};
    for (int n = 0; n < CInformationDlg::kRowCount; ++n) {
        EXPECT_EQ(page->ValueText(n), expected[n]) << n;
        EXPECT_TRUE(page->Value(n)->isVisible()) << n;
        EXPECT_TRUE(page->Label(n)->isVisible()) << n;
        // Rows are 30 px apart: row 0 starts at y 105 and row 7 at 105 + 210 = 315, ending at 336,
        // inside the frame whose bottom is 80 + 270 = 350.
        EXPECT_EQ(page->Value(n)->geometry(), QRect(435, 105 + 30 * n, 160, 21));
        EXPECT_EQ(page->Label(n)->geometry(), QRect(235, 105 + 30 * n, 165, 21));
    }
    EXPECT_EQ(page->Label(2)->text(), "UI Firmware Version");
    EXPECT_EQ(page->Label(7)->text(), "E-Mail");
    EXPECT_EQ(page->Frame()->geometry(), QRect(160, 80, 500, 270));
    EXPECT_EQ(page->Title()->geometry(), QRect(350, 40, 100, 21));
    EXPECT_EQ(page->Title()->text, "Information");
    // Value labels in the highlight colour, the others light, on the page colour.
    const auto value = platform::QueryCtlColor(page->Value(0), platform::CTLCOLOR_STATIC);
    const auto label = platform::QueryCtlColor(page->Label(0), platform::CTLCOLOR_STATIC);
    ASSERT_TRUE(value.valid && label.valid);
    EXPECT_EQ(value.dc.text, 0x1EB1FFu);
    EXPECT_EQ(label.dc.text, 0xFAFAFAu);
    EXPECT_EQ(value.dc.back, 0x32302Bu);
}

TEST_F(InfoPageTest, OptionalRowsFollowTheirValues) {
    // All four empty: four rows in a 155-px box.
    page->SetDeviceInfo(Fetch({{"devicename", "0"}, {"manufacture", ""}, {"contact", ""}, {"fax", ""}, {"email", ""}}));
    EXPECT_EQ(page->OptionalRowsShown(), 0);
    EXPECT_EQ(page->ValueText(0), CInformationDlg::ModelName(0));
    for (int n = 0; n < CInformationDlg::kRowCount; ++n) {
        EXPECT_EQ(page->Value(n)->isVisible(), n < 4) << n;
        EXPECT_EQ(page->Label(n)->isVisible(), n < 4) << n;
    }
    // Row 3 ends at 105 + 90 + 21 = 216, so the short frame, ending at 80 + 155 = 235, still
    // encloses it.
    EXPECT_EQ(page->Frame()->height(), 155);
    // Only a fax number: all eight rows, the empty ones blank.
    page->SetDeviceInfo(Fetch({{"fax", "+1 555 0199"}}));
    EXPECT_EQ(page->OptionalRowsShown(), 1);
    for (int n = 4; n < CInformationDlg::kRowCount; ++n) EXPECT_TRUE(page->Value(n)->isVisible()) << n;
    EXPECT_EQ(page->ValueText(4), "");
    EXPECT_EQ(page->ValueText(6), "+1 555 0199");
    EXPECT_EQ(page->Frame()->height(), 270);
}

TEST(InfoPage, ModelNamesStayInsideTheTable) {
    EXPECT_FALSE(CInformationDlg::ModelName(0).isEmpty());
    EXPECT_FALSE(CInformationDlg::ModelName(1).isEmpty());
    EXPECT_NE(CInformationDlg::ModelName(0), CInformationDlg::ModelName(1));
    // Codes on both sides of the table, near and far, must give an empty name rather than an
    // out-of-range read.
    for (int code : {-1, 2, 3, 1 << 30}) EXPECT_TRUE(CInformationDlg::ModelName(code).isEmpty()) << code;
    CInformationDlg page;
    DeviceInfo d{};
    d.deviceName = 7;
    d.productName.Set("X");
    // An unknown model blanks its own row only; the product name beside it still appears.
    page.SetDeviceInfo(d);
    EXPECT_EQ(page.ValueText(0), "");
    EXPECT_EQ(page.ValueText(1), "X");
}

}  // namespace

// Marked-up camera values are shown as the text they are: no red or large text, no image loaded from a
// path the camera named, no link.
TEST_F(InfoPageTest, MarkedUpValuesShowLiterally) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("local.png");
    QImage green(40, 20, QImage::Format_RGB32);
    green.fill(QColor(0, 255, 0));
    // The file must really exist, otherwise the absence of green pixels would prove nothing about
    // image loading.
    ASSERT_TRUE(green.save(png));
    const QString manufacture =
        "<font color=#ff0000 size=6><b>FAKE</b></font><img src=\"" + png + "\">";
    const QString contact = "<a href=\"http://example.com/\">call us</a>";
    page->SetDeviceInfo(Fetch({{"manufacture", manufacture}, {"contact", contact}}));
    // Fatal, because the pixel counts mean something only if the markup reached the label
    // unaltered.
    ASSERT_EQ(page->ValueText(4), manufacture);
    ASSERT_EQ(page->ValueText(5), contact);
    for (int row : {4, 5}) {
        platform::StaticText* v = page->Value(row);
        // This is the check that covers the link, since the pixel counts do not look for a link
        // colour.
        EXPECT_EQ(v->textFormat(), Qt::PlainText) << row;
        const QImage shot = v->grab().toImage();
        int red = 0, greenPixels = 0, other = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The loose thresholds also catch pixels blended slightly at the edges of glyphs.
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
                else if (c.green() > 200 && c.red() < 80 && c.blue() < 80) ++greenPixels;
                else if (c != shot.pixelColor(0, 0)) ++other;
            }
        EXPECT_EQ(red, 0) << row;
        EXPECT_EQ(greenPixels, 0) << row;
        // Without this a blank label would pass both zero counts.
        EXPECT_GT(other, 20) << row;  // the text itself, in the value colour
    }
}
