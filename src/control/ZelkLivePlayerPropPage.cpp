/*
 * Keeps one plain widget alive between activation and deactivation, and reports each page object
 * to the module once when it is made and once when it goes; those two calls must stay paired.
 */
#include "control/ZelkLivePlayerPropPage.h"

#include "control/ZelkLivePlayer.h"
#include "control/ZelkLivePlayerIds.h"

using namespace platform;

namespace {
// The page's dialog template is empty; this is its size in pixels.
constexpr QSize kPageSize(250, 62);
}  // namespace

CZelkLivePlayerPropPage::CZelkLivePlayerPropPage() {
    ComModule::ObjectCreated();
}

CZelkLivePlayerPropPage::~CZelkLivePlayerPropPage() {
    delete page_.data();
    ComModule::ObjectDestroyed();
}

HRESULT CZelkLivePlayerPropPage::GetPageInfo(QString* title, QSize* size) {
    if (!title || !size) return E_POINTER;
    *title = ModuleString(IDS_ZELKLIVEPLAYER_PPG_CAPTION);
    *size = kPageSize;
    return S_OK;
}

HRESULT CZelkLivePlayerPropPage::Activate(QWidget* parent, const QRect& rect) {
    if (!parent) return E_INVALIDARG;
    // A repeated call without Deactivate in between reuses the existing widget and only moves and
    // shows it.
    if (!page_) page_ = new QWidget(parent);
    page_->setGeometry(rect);
    page_->show();
    return S_OK;
}

HRESULT CZelkLivePlayerPropPage::Deactivate() {
    delete page_.data();
    return S_OK;
}
