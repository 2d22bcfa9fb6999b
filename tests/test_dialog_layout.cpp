// The dialogs' texts fit their controls at the designed scale and when the main window
// scales them up: no label cut off or running into the box beside it, the settings
// preview readable at every font size and at any scale.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "widgets/scaling.h"
#include "dialogs/aboutdlg.h"
#include "dialogs/configdlg.h"
#include "dialogs/tubedlg.h"
#include "dialogs/webdlg.h"
#include "formtest.h"
#include "platform/prompts.h"

namespace {

// Each text control of the dialog whose text does not fit into it.
QStringList CutTexts(QWidget *dialog)
{
    QStringList cut;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || (label->objectName() == QLatin1String("fontSampleLabel") && qobject_cast<TConfigDlg *>(dialog)))
            continue;
        const QRect room = label->contentsRect();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect text = label->fontMetrics().boundingRect(room, flags, label->text());
        if (text.width() > room.width() || text.height() > room.height())
            cut << QStringLiteral("%1 %2x%3 in %4x%5")
                       .arg(label->objectName())
                       .arg(text.width())
                       .arg(text.height())
                       .arg(room.width())
                       .arg(room.height());
    }
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        // A push button's hint has a minimum width of the style's; its text is what must fit.
        const int needed = qobject_cast<QPushButton *>(button)
                               ? button->fontMetrics().horizontalAdvance(button->text()) + 8
                               : button->sizeHint().width();
        if (needed > button->width())
            cut << QStringLiteral("%1 %2 in %3").arg(button->objectName()).arg(needed).arg(button->width());
    }
    return cut;
}

struct DialogLayout : FormTest {
    // Each dialog at the designed scale, then scaled up as the main window would.
    template <class Check>
    void AtEveryScale(QWidget *dialog, Check check)
    {
        dialog->show();
        check(100);
        dialog->hide();
        ScaleBy(dialog, 150, 100);
        dialog->show();
        check(150);
        dialog->hide();
    }
};

} // namespace

TEST_F(DialogLayout, TextsFitTheirControls)
{
    for (QWidget *dialog : std::initializer_list<QWidget *>{forms.ConfigDlg.get(), forms.WebDlg.get(), forms.TubeDlg.get(),
                                                             forms.AboutDlg.get()})
        AtEveryScale(dialog, [dialog](int scale) {
            EXPECT_EQ(CutTexts(dialog), QStringList()) << dialog->objectName().toStdString() << " at " << scale << " %";
        });
}

TEST_F(DialogLayout, SpecifiedDirectoryEndsBeforeItsBoxAndTheCreditsKeepTheirMargin)
{
    TConfigDlg &config = *forms.ConfigDlg;
    AtEveryScale(&config, [&](int scale) {
        const QRadioButton *item = Child<QRadioButton>(&config, "screenshotFolderRadio");
        const QLineEdit *box = Child<QLineEdit>(&config, "screenshotFolderEdit");
        const int textEnd = item->mapTo(&config, QPoint(item->sizeHint().width(), 0)).x();
        EXPECT_LT(textEnd, box->x()) << scale;
        // The box keeps its right edge inside the radio group's frame.
        EXPECT_LE(box->geometry().right(), Child<QWidget>(&config, "screenshotLocationGroup")->geometry().right()) << scale;
        EXPECT_GE(box->width(), 200 * scale / 100) << scale;
        // Browse stands beside the box, within the frame, on the box's line.
        const QPushButton *browse = Child<QPushButton>(&config, "browseButton");
        EXPECT_GT(browse->x(), box->geometry().right()) << scale;
        EXPECT_LE(browse->geometry().right(), Child<QWidget>(&config, "screenshotLocationGroup")->geometry().right()) << scale;
        EXPECT_LT(std::abs(browse->geometry().center().y() - box->geometry().center().y()), 3) << scale;
    });

    TAboutDlg &about = *forms.AboutDlg;
    AtEveryScale(&about, [&](int scale) {
        const QPlainTextEdit *memo = Child<QPlainTextEdit>(&about, "creditsText");
        const int margin = 8 * scale / 100;
        EXPECT_LE(memo->geometry().right(), about.width() - 1 - margin) << scale;
        EXPECT_LE(memo->geometry().bottom(), about.height() - 1 - margin) << scale;
        // The credits fit: no scrolling, sideways or down.
        EXPECT_FALSE(memo->horizontalScrollBar()->isVisible()) << scale;
        const int inner = 2 * int(memo->document()->documentMargin());
        const QRect text = memo->fontMetrics().boundingRect(QRect(0, 0, memo->viewport()->width() - inner, 10000),
                                                            Qt::TextWordWrap, memo->toPlainText());
        EXPECT_LE(text.height(), memo->viewport()->height() - inner) << scale;
    });
}

TEST_F(DialogLayout, PreviewShowsTheSubtitleColourOnDarkAndKeepsItsScaleAfterAFontIsChosen)
{
    TConfigDlg &config = *forms.ConfigDlg;
    config.Prompts = &prompts;
    QLabel *preview = Child<QLabel>(&config, "fontSampleLabel");
    ScaleBy(&config, 125, 100);
    config.show();
    const double scaled = preview->font().pointSizeF();
    EXPECT_DOUBLE_EQ(scaled, 25.0); // the designed 20 points at 125 %

    // Choosing the same font again must not shrink the preview to 100 %.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(20);
    prompts.FontAnswer = TFontChoice{font, QColor(255, 255, 0)};
    config.FontSampleLabelClick();
    EXPECT_DOUBLE_EQ(preview->font().pointSizeF(), scaled);
    EXPECT_EQ(config.SubtitleFont().Font.pointSize(), 20); // what is stored and sent stays 20

    // Subtitle colour on a dark background, like subtitles over a video.
    EXPECT_TRUE(preview->autoFillBackground());
    EXPECT_LT(preview->palette().color(QPalette::Window).lightness(), 40);
    EXPECT_EQ(preview->palette().color(QPalette::WindowText), QColor(255, 255, 0));

    // A huge size still shows the whole text.
    font.setPointSize(200);
    prompts.FontAnswer = TFontChoice{font, Qt::white};
    config.FontSampleLabelClick();
    const QRect text = preview->fontMetrics().boundingRect(preview->text());
    EXPECT_LE(text.width(), preview->contentsRect().width());
    EXPECT_LE(preview->fontMetrics().height(), preview->contentsRect().height());
    EXPECT_EQ(config.SubtitleFont().Font.pointSize(), 200);
}

// A message shows its text as it is: outside text (a server's reason phrase, a file
// name) is never read as markup or made a link.
TEST(MessageBox, OutsideTextIsPlainText)
{
    const QString texts[] = {
        QStringLiteral("<b>Not Found</b>"),
        QStringLiteral("Server said: <a href=\"http://example.invalid/\">click here</a>"),
        QStringLiteral("<h1>Tom & Jerry</h1><img src=\"x\">"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        bool seen = false;
        // The box is modal: it is looked at and closed from the loop it runs.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            // The label that shows the text is what reads markup.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                format = label->textFormat();
                shown = label->text();
            }
            box->accept();
        });
        TQtPrompts().ShowMessage(nullptr, text, TMessageKind::Warning);
        ASSERT_TRUE(seen);
        EXPECT_EQ(format, Qt::PlainText);
        EXPECT_EQ(shown, text);
    }
}
