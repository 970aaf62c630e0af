/*
 * Builds the fixed-size About dialog: an icon column beside the product, version and contact
 * lines, a read-only two-line note, and three buttons. OK is the default button and accepts the
 * dialog. The other two buttons hand off to HelpSystem and Links. Every time the dialog is shown
 * it re-centres itself on its screen.
 */
#include "ui/app/TFormAboutBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include "BuildInfo.h"
#include "ui/app/HelpSystem.h"
#include "ui/app/Links.h"

namespace tesmar::ui {

namespace {

// The label is created without a parent and ends up owned by the dialog once the layouts are
// installed. Headlines are bold and navy.
QLabel* AddLabel(QVBoxLayout* column, const char* name, const QString& text, bool headline) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  if (headline) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet("color: navy;");
  }
  column->addWidget(label);
  return label;
}

QPushButton* AddButton(QHBoxLayout* row, const char* name, const char* caption,
                       const char* tooltip) {
  auto* button = new QPushButton(caption);
  button->setObjectName(name);
  // A null tooltip leaves the button without one.
  if (tooltip) button->setToolTip(tooltip);
  row->addWidget(button);
  return button;
}

}  // namespace

TFormAboutBox::TFormAboutBox(HelpSystem& help, Links& links, QWidget* parent)
    : QDialog(parent), help_(help), links_(links) {
  setObjectName("TFormAboutBox");
  setWindowTitle("About Tesmar");
  setFixedSize(328, 218);

  auto* icon = new QLabel;
  icon->setObjectName("ProgramIcon");
  QIcon programIcon = QApplication::windowIcon();
  // If the application has no window icon, the style's information icon takes its place.
  if (programIcon.isNull()) programIcon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
  icon->setPixmap(programIcon.pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  // The fixed width keeps the text column from shifting with the icon's size.
  icon->setFixedWidth(40);

  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  AddLabel(lines, "ProductName", kProductName, true);
  AddLabel(lines, "Version", QString("Version ") + build::kVersion + ", " + build::kReleaseMonth,
           true);
  AddLabel(lines, "Author", QString("Author: ") + build::kAuthor, false);
  AddLabel(lines, "Email", QString("Email:  ") + build::kSupportEmail, false);

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addLayout(lines, 1);

  auto* memo = new QPlainTextEdit;
  memo->setObjectName("Memo");
  // The memo is read-only, frameless, without scroll bars or focus, and transparent, so it reads
  // as plain text on the dialog.
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setFocusPolicy(Qt::NoFocus);
  // The two lines are the memo's lines, not one paragraph to be re-wrapped.
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A zero document margin lines the memo's text up with the labels above it.
  memo->document()->setDocumentMargin(0);
  memo->viewport()->setAutoFillBackground(false);
  memo->setStyleSheet("background: transparent;");
  memo->setPlainText(
      "I welcome any comments and suggestions you may \n"
      "have regarding this software and its use.");

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  QPushButton* ok = AddButton(buttons, "BitOK", "O&K", nullptr);
  QPushButton* info = AddButton(buttons, "BitInfo", "&Additional Information",
                                "More information about Tesmar and its author");
  QPushButton* mail =
      AddButton(buttons, "BitEmail", "&Send Email", "Send your comments or suggestions via email");
  // OK is the default button, so Enter closes the dialog.
  ok->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  layout->addLayout(top);
  layout->addWidget(memo, 1);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(info, &QPushButton::clicked, this, &TFormAboutBox::BitInfoClick);
  connect(mail, &QPushButton::clicked, this, &TFormAboutBox::BitEmailClick);
}

void TFormAboutBox::BitInfoClick() {
  // The topic file is passed as is to HelpSystem.
  help_.ShowHelpTopic("AboutTesmar.htm");
}

void TFormAboutBox::BitEmailClick() {
  links_.SendEmail();
}

void TFormAboutBox::showEvent(QShowEvent* event) {
  // The base showEvent runs first, so frameGeometry includes the window frame when centring.
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    QRect frame = frameGeometry();
    // The window is centred on the available area, which excludes panels and taskbars. With no
    // screen, it stays where it is.
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

}  // namespace tesmar::ui
