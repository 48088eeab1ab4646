#include "pages/TrackSlider.h"

using namespace platform;

CTrackSlider::CTrackSlider(QWidget* parent, int id) : WindowT<QSlider>(Qt::Horizontal, parent) {
    SetDlgCtrlID(this, id);
    setFocusPolicy(Qt::StrongFocus);
    QObject::connect(this, &QSlider::sliderMoved, this, [this] { Notify(TB_THUMBTRACK); });
    QObject::connect(this, &QSlider::sliderReleased, this, [this] {
        Notify(TB_THUMBPOSITION);
        Notify(TB_ENDTRACK);
    });
    // Keyboard and page clicks: the value changes without a drag, then the move ends.
    QObject::connect(this, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction) return;
        // The new value is applied after this signal: notify once it is.
        QMetaObject::invokeMethod(this, [this] {
            Notify(TB_LINEDOWN);
            Notify(TB_ENDTRACK);
        }, Qt::QueuedConnection);
    });
}

void CTrackSlider::SetPos(int pos) {
    setting_ = true;
    setValue(pos);
    setting_ = false;
}

void CTrackSlider::Notify(int code) {
    if (setting_) return;
    WindowBase* parent = ParentWindow(this);
    if (!parent) return;
    Message m;
    m.message = WM_HSCROLL;
    m.wParam = MAKEWPARAM(code, value());
    m.lParam = static_cast<intptr_t>(Handle());
    parent->Deliver(m);
}
