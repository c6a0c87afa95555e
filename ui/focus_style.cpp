#include "ui/focus_style.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

class FocusFrameStyle : public QProxyStyle {
 public:
  // Over the style in use, so that a style the user chose (-style, QT_STYLE_OVERRIDE) stays.
  explicit FocusFrameStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    // Only a focus the keyboard moved: a click shows none, as everywhere on the desktop.
    const bool keyboardFocus = option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange);
    if (element != CE_PushButton || !keyboardFocus) return;
    constexpr int kInset = 3;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(kInset, kInset, -kInset - 1, -kInset - 1));
    painter->restore();
  }
};

}  // namespace

void ShowKeyboardFocusOnButtons() {
  if (dynamic_cast<FocusFrameStyle*>(QApplication::style()) != nullptr) return;
  QApplication::setStyle(new FocusFrameStyle(QApplication::style()->name()));
}
