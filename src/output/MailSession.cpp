#include "output/MailSession.h"

#include "filelist/FileRowStore.h"
#include "output/ListText.h"
#include "platform/MessageBox.h"

#include <QUrl>

bool MailSession::SignOn(QString *error)
{
    mailer_ = platform::DefaultAppForScheme(QStringLiteral("mailto"));
    if (!mailer_.found()) {
        *error = QStringLiteral("No mail program is set up to handle mailto: links");
        return false;
    }
    static qint64 nextId = 0;
    sessionId_ = ++nextId;
    return true;
}

void MailSession::SignOff()
{
    mailer_ = {};
    sessionId_ = 0;
}

void MailSession::Compose()
{
    subject_.clear();
    noteText_.clear();
}

QByteArray MailSession::MailtoUri() const
{
    // No recipient: the user adds it in the mail program's window.
    return "mailto:?subject=" + QUrl::toPercentEncoding(subject_) +
           "&body=" + QUrl::toPercentEncoding(noteText_);
}

QString MailSession::ComposeError() const
{
    const qsizetype bytes = MailtoUri().size();
    if (bytes > platform::kMaxArgumentBytes)
        return platform::UriTooLongText(bytes);
    return QString();
}

bool MailSession::Send(QString *error)
{
    const platform::LaunchResult r = platform::LaunchWithUri(mailer_, MailtoUri());
    if (!r.ok)
        *error = r.error;
    return r.ok;
}

QString MailNoteText(const FileRowStore &store)
{
    return BuildNameText(store);
}

void SendDBArr(const FileRowStore &xArr, const QString &statusText, MailSession &session)
{
    const QString note = MailNoteText(xArr);
    QString error;
    if (session.SessionID() == 0 && !session.SignOn(&error)) {
        platform::MsgBox(QStringLiteral("frmLystrand.SendDBArr : ") + error);
        return;
    }
    session.Compose();
    session.SetMsgSubject(QStringLiteral("Lystrand Mail: (") + statusText + u')');
    session.SetMsgNoteText(note);
    // A message that cannot be handed over whole is refused, never cut.
    error = session.ComposeError();
    if (!error.isEmpty()) {
        platform::MsgBox(QStringLiteral("frmLystrand.SendDBArr : ") + error);
        return;
    }
    // The mail program's own window takes over; a failed start ends as quietly
    // as a cancelled message would.
    session.Send(&error);
    session.Compose();
    session.SignOff();
}
