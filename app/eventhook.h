#pragma once
// Lets a form's handler see chosen events of another object (Qt has no
// OnMouseDown-style events on plain widgets). A hook made with a filter may take
// an event; one made with a plain handler only watches.
#include <QEvent>
#include <QObject>
#include <QVector>

#include <functional>
#include <initializer_list>

class TEventHook final : public QObject {
public:
    using THandler = std::function<void(QObject *watched, QEvent *event)>;
    // Returns true when the event is taken and must go no further.
    using TFilter = std::function<bool(QObject *watched, QEvent *event)>;

    // Owned by parent; watches nothing until Watch is called.
    TEventHook(QObject *parent, std::initializer_list<QEvent::Type> types, THandler handler)
        : TEventHook(parent, types, TFilter([h = std::move(handler)](QObject *watched, QEvent *event) {
                         h(watched, event);
                         return false;
                     }))
    {
    }

    TEventHook(QObject *parent, std::initializer_list<QEvent::Type> types, TFilter filter)
        : QObject(parent)
        , FTypes(types)
        , FFilter(std::move(filter))
    {
    }

    TEventHook *Watch(QObject *watched)
    {
        watched->installEventFilter(this);
        return this;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return FTypes.contains(event->type()) && FFilter(watched, event);
    }

private:
    QVector<QEvent::Type> FTypes;
    TFilter FFilter;
};
