#pragma once

// The link to the user's mail program. The desktop's default handler of
// mailto: links stands in for a mail system: signing on finds that handler,
// a composed message becomes one mailto: URI, and sending hands that URI to
// the handler, which opens its own compose window for the user to complete.

#include "platform/Associations.h"

#include <QString>

class FileRowStore;

class MailSession
{
public:
    // 0 while no link is open.
    qint64 SessionID() const { return sessionId_; }

    // Finds the mail program. False with a description when there is none.
    bool SignOn(QString *error);
    void SignOff();

    // A new, empty message (no recipient, no attachment).
    void Compose();
    void SetMsgSubject(const QString &subject) { subject_ = subject; }
    void SetMsgNoteText(const QString &text) { noteText_ = text; }
    QString MsgSubject() const { return subject_; }
    QString MsgNoteText() const { return noteText_; }

    // The message as handed over: subject and body percent-encoded, CR LF as %0D%0A.
    QByteArray MailtoUri() const;
    // Empty when the composed message can be handed over; else why not.
    QString ComposeError() const;

    // Hands the message to the mail program; false with a description when it could not start.
    bool Send(QString *error);

private:
    qint64 sessionId_ = 0;
    platform::AppLookup mailer_;
    QString subject_;
    QString noteText_;
};

// The message text: every row's name cell but the list file's, each with CR LF.
QString MailNoteText(const FileRowStore &store);

// Hands the list's names to the mail program, with "Lystrand Mail: (" +
// statusText + ")" as the subject. The session lives for the run: a link
// opened by a send whose message could not be composed stays open for the next.
void SendDBArr(const FileRowStore &xArr, const QString &statusText, MailSession &session);
