/*
 * Gives self-drawn widgets the accessible interface of a slider and draws the keyboard focus
 * highlight. TSliderAccess sits under its widget as a direct child and holds the value;
 * SliderFactory finds that child and wraps the widget in a TAccessibleSlider that reads from it.
 * Requests travel the other way: keys caught by the event filter and accessible actions end in
 * OnStep, a directly set value in OnSetValue, while FValue itself changes only through SetValue.
 * TFocusRing works apart from this, following the application's focus changes and the geometry of
 * one sibling widget.
 */
#include "app/accessiblewidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The accessible face of a widget carrying a TSliderAccess.
class TAccessibleSlider final : public QAccessibleWidget,
                                public QAccessibleValueInterface,
                                public QAccessibleTextInterface {
public:
    // The Slider role is also what the TSliderAccess constructor checks to tell this face from a
    // plain one.
    TAccessibleSlider(QWidget *widget, TSliderAccess *access)
        : QAccessibleWidget(widget, QAccessible::Slider)
        , FAccess(access)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts are needed because each base class has its own address inside the object, and
        // a void pointer cannot be adjusted afterwards.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The fill and the marks inside are drawing, not parts of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return ValueText();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << increaseAction() << decreaseAction();
    }

    void doAction(const QString &name) override
    {
        // Without an OnStep, or for a name other than these two, the action goes to the base
        // class, which handles the ones it listed itself.
        if (FAccess && FAccess->OnStep && name == increaseAction())
            FAccess->OnStep(TSliderStep::Increase);
        else if (FAccess && FAccess->OnStep && name == decreaseAction())
            FAccess->OnStep(TSliderStep::Decrease);
        else
            QAccessibleWidget::doAction(name);
    }

    // Value interface.
    QVariant currentValue() const override { return FAccess ? FAccess->Value().Current : 0.0; }
    void setCurrentValue(const QVariant &value) override
    {
        // Only passes the request on: currentValue() keeps its old answer until SetValue is
        // called. A variant that is not a number arrives as 0.
        if (FAccess && FAccess->OnSetValue)
            FAccess->OnSetValue(value.toDouble());
    }
    QVariant maximumValue() const override { return FAccess ? FAccess->Value().Maximum : 0.0; }
    QVariant minimumValue() const override { return FAccess ? FAccess->Value().Minimum : 0.0; }
    QVariant minimumStepSize() const override { return FAccess ? FAccess->Value().Step : 1.0; }

    // Text interface: the value text, read-only, for readers that read a control's text.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = ValueText();
        startOffset = qBound(0, startOffset, int(all.size()));
        // A negative end means the end of the text, and an end before the start gives nothing.
        // With "70 percent", (3, -1) returns "percent" and (8, 2) returns an empty string.
        endOffset = endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(ValueText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text is one run without attributes, so the reported range spans all of it.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QString ValueText() const { return FAccess ? FAccess->Value().Text : QString(); }
    // Becomes null when the access object is destroyed; the methods above then answer with zeros,
    // a step of 1 and empty text instead of reading a dead object.
    QPointer<TSliderAccess> FAccess;
};

// Returning nullptr tells Qt that this factory does not serve the object, so other factories or
// Qt's own face are used.
QAccessibleInterface *SliderFactory(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    TSliderAccess *access = TSliderAccess::Of(object);
    return access ? new TAccessibleSlider(static_cast<QWidget *>(object), access) : nullptr;
}

} // namespace

// Being a child of widget ties the lifetimes together and lets Of find this object. That must hold
// before the query below, which may run SliderFactory at once; a face made that way already has
// the Slider role and stays.
TSliderAccess::TSliderAccess(QWidget *widget)
    : QObject(widget)
{
    setObjectName(QStringLiteral("sliderAccess"));
    // Registered once however many windows attach sliders.
    QAccessible::removeFactory(SliderFactory);
    QAccessible::installFactory(SliderFactory);
    // A face made before (naming a widget makes one) would hide the slider's.
    if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget); face && face->role() != QAccessible::Slider)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
    widget->installEventFilter(this);
}

// Looks at direct children only, so a panel that contains a slider widget is not taken for a
// slider itself.
TSliderAccess *TSliderAccess::Of(const QObject *widget)
{
    return widget ? widget->findChild<TSliderAccess *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TSliderAccess::SetValue(const TValue &value)
{
    if (value == FValue)
        return;
    // Must be worked out before FValue is overwritten. If Current moves while the text still says
    // "1 minute 23 seconds of 5 minutes", the new value is stored but no event is sent, which
    // spares the listener constant chatter during playback.
    const bool heard = value.Text != FValue.Text || value.Minimum != FValue.Minimum || value.Maximum != FValue.Maximum;
    FValue = value;
    if (heard && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(Widget(), FValue.Current);
        QAccessible::updateAccessibility(&event);
    }
}

bool TSliderAccess::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != parent() || event->type() != QEvent::KeyPress || !OnStep)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<TSliderStep> step = SliderStepForKey(key->key(), key->modifiers());
    if (!step)
        return false;
    // The key is consumed after this, so the widget's own key handling does not act on it too;
    // keys that are no slider step were let through above.
    OnStep(*step);
    return true;
}

TFocusRing::TFocusRing(QWidget *container)
    : QWidget(container)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Passing this as the context ends the connection when the ring is destroyed.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { Follow(now); });
}

void TFocusRing::Follow(QWidget *focus)
{
    // Keeps filters from piling up on widgets that once had the focus. FTarget is null here if the
    // last one has been destroyed.
    if (FTarget)
        FTarget->removeEventFilter(this);
    // Only siblings qualify, because their geometry() is in the same parent coordinates as the
    // ring's. Focus on a widget nested deeper hides the ring.
    FTarget = (focus && focus->parentWidget() == parentWidget() && focus != this) ? focus : nullptr;
    if (!FTarget) {
        hide();
        return;
    }
    FTarget->installEventFilter(this);
    Place();
}

void TFocusRing::Place()
{
    if (!FTarget || !FTarget->isVisible()) {
        hide();
        return;
    }
    // Two pixels more on each side: a 100x20 target at (10, 10) gets a 104x24 ring at (8, 8).
    setGeometry(FTarget->geometry().adjusted(-2, -2, 2, 2));
    // Siblings overlap in stacking order, so the ring has to be on top to be seen whole.
    raise();
    show();
    update();
}

bool TFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    // The target can move, hide or return without a focus change. It stays in FTarget while
    // hidden, so its Show event brings the ring back.
    if (watched == FTarget
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show
            || event->type() == QEvent::Hide))
        Place();
    return false;
}

void TFocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 2);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the stroke inside the
    // widget, on the margin that Place added around the target.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
}
