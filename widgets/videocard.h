#pragma once
// What the video area shows while libmpv has no picture to show there: a hint in the
// empty window, and a song's title and artist. The video surfaces are native windows,
// so only a native window can stand above them; the card stands there only while they
// have nothing to show, so it never hides a picture. Mouse and drop events pass through
// it to the video panel and the window.
#include <QString>
#include <QWidget>

#include <optional>

// A card's two lines: a heading and a quieter line below it (may be empty).
struct TVideoCardText {
    QString Heading;
    QString Detail;
    bool operator==(const TVideoCardText &) const = default;
};

class TVideoCard final : public QWidget {
    Q_OBJECT
public:
    // Covers videoPanel, which owns it, and follows its size.
    explicit TVideoCard(QWidget *videoPanel);

    // Shows text, or hides the card for nothing.
    void Show(const std::optional<TVideoCardText> &text);
    const TVideoCardText &Text() const { return FText; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TVideoCardText FText;
};
