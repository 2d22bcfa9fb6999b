#pragma once
// Whether listed items can be opened, found out off the user-interface thread: looking at
// a file on a sleeping network mount can take seconds, and a menu must open at once.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TDetachedWork;

class TFileAvailability : public QObject {
    Q_OBJECT
public:
    using TCheck = std::function<bool(const QString &item)>;
    // check runs on a thread of its own and must be safe there.
    explicit TFileAvailability(TCheck check, QObject *parent = nullptr);

    // The answer of the last look that included item; nothing before one has.
    std::optional<bool> Available(const QString &item) const;
    // Looks at items again, in the background. While a look runs (a mount may hang it for
    // long), a new request waits and only the newest list is looked at next.
    void Refresh(const QStringList &items);

signals:
    // Answers have come in.
    void Changed();

private:
    void Start(const QStringList &items);
    void Arrived(const QHash<QString, bool> &answers);

    TCheck FCheck;
    TDetachedWork *FWork; // owned as a child
    QHash<QString, bool> FAnswers;
    std::optional<QStringList> FWaiting;
};
