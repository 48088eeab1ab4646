#pragma once
// Hosts the real control library through zelk-host's own code: a temporary registration folder, the
// library registered in it, a session with a page script, and every output line collected.
#include <gtest/gtest.h>

#include <QJSValue>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "host/HostSession.h"
#include "host/PageScript.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class HostFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(registry_.isValid());
        qputenv("ZELK_REGISTRY_DIR", registry_.path().toUtf8());
        ASSERT_EQ(RegisterLibrary(QStringLiteral(ZELK_CONTROL_LIBRARY), false, Collector()), 0);
    }
    void TearDown() override {
        if (session_) session_->Shutdown();
        session_.reset();
        RegisterLibrary(QStringLiteral(ZELK_CONTROL_LIBRARY), true, Collector());
        qunsetenv("ZELK_REGISTRY_DIR");
    }

    HostOutput Collector() {
        return [this](const QString& line) { lines_ << line; };
    }

    // Opens a session with `script`; `params` as --param pairs (none: a reset).
    HostSession& Host(const QString& script = QString(), const ControlSite::Params* params = nullptr,
                      const QString& classId = QStringLiteral("ZELKLIVEPLAYER.ZelkLivePlayerCtrl.1")) {
        HostOptions o;
        o.classId = classId;
        o.width = 640;
        o.height = 480;
        if (params) {
            o.hasParams = true;
            o.params = *params;
        }
        session_ = std::make_unique<HostSession>(Collector());
        QString error;
        bool ok = session_->Open(o, script, QStringLiteral("page.js"), &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return *session_;
    }

    // Evaluates `expr` in the page's engine: "ok:<value>" or "error:<number>".
    QString Eval(const QString& expr) {
        QJSValue r = session_->Script()->Engine().evaluate(
            QStringLiteral("(function () { try { var v = (%1); return 'ok:' + (typeof v === 'string' ? '\"' "
                           "+ v + '\"' : String(v)); } "
                           "catch (e) { return 'error:' + e.number; } })()")
                .arg(expr));
        return r.toString();
    }

    int CountLines(const QString& text) const {
        int n = 0;
        for (const QString& l : lines_) n += l == text;
        return n;
    }

    QTemporaryDir registry_;
    std::unique_ptr<HostSession> session_;
    QStringList lines_;
};
