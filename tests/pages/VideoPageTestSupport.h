#pragma once
// Fixture of the camera-page tests: a command object signed in to the simulator, records fetched from
// it, the setter requests it logged, and the real notifications of the skinned controls.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QRegularExpression>

#include "cgi/CapabilityGlobals.h"
#include "cgi/CgiTestSupport.h"
#include "ui/NRComboBox.h"
#include "ui/NRSliderCtrl.h"

namespace pagetest {

class PageSimFixture : public cgitest::SimFixture {
protected:
    void SetUp() override {
        saved_ = {g_SubStreamMode, g_MaxFrameRate, g_ModelType, g_VideoDefaultsVariant};
        cgitest::SimFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(SignIn().isEmpty());
        ASSERT_TRUE(Settle());
        mark_ = CgiLog().size();
    }
    void TearDown() override {
        g_SubStreamMode = saved_[0];
        g_MaxFrameRate = saved_[1];
        g_ModelType = saved_[2];
        g_VideoDefaultsVariant = saved_[3];
        cgitest::SimFixture::TearDown();
    }

    // Changes the simulator's store (group -> key -> value).
    void SetStore(const QByteArray& json) { sim.Control("/_camsim/cgi/set", "{\"store\":" + json + "}"); }

    // Asks for a group and returns the record its reply carried.
    template <class T>
    T Fetch(int kind, void (CCgiCommand::*request)()) {
        const size_t before = owner.Count(kind);
        (cgi.get()->*request)();
        EXPECT_TRUE(WaitKind(kind, before + 1));
        const T* record = owner.Last<T>(kind);
        EXPECT_NE(record, nullptr);
        Settle();
        mark_ = CgiLog().size();
        return record ? *record : T{};
    }

    // The paths of the requests logged since the last call (the sign-in code masked), without the
    // "/Basic.cgi?root.sign.otpcode=***&" that every setter starts with.
    QStringList Sent() {
        EXPECT_TRUE(Settle());
        const QStringList log = CgiLog();
        QStringList out;
        static const QRegularExpression line(R"(^CGI GET (\S+) HTTP)");
        for (int i = static_cast<int>(mark_); i < log.size(); ++i) {
            const auto m = line.match(log[i]);
            if (!m.hasMatch()) continue;
            QString path = m.captured(1);
            path.remove(QStringLiteral("/Basic.cgi?root.sign.otpcode=***&"));
            out << path;
        }
        mark_ = log.size();
        return out;
    }

    // A user's choice in a drop-down list, as the list reports it.
    static void Choose(CNRComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Arrow presses on a slider: each press moves it (one notification), the release ends the move.
    static void Press(CNRSliderCtrl* slider, Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(slider, &down);
        }
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &up);
    }

    qsizetype mark_ = 0;

private:
    std::array<int, 4> saved_{};
};

}  // namespace pagetest

namespace pagetest {
// A mouse drag of a slider's thumb by `dx` pixels in `steps` moves.
inline void Drag(CNRSliderCtrl* slider, int dx, int steps = 3) {
    const platform::Rect t = slider->GetThumbRect();
    const int y = (t.top + t.bottom) / 2;
    auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, y);
        QMouseEvent e(type, at, slider->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &e);
    };
    const int x0 = t.left + 2;
    send(QEvent::MouseButtonPress, x0, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) send(QEvent::MouseMove, x0 + dx * i / steps, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, x0 + dx, Qt::NoButton);
}
}  // namespace pagetest
