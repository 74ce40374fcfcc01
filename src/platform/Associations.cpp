// GIO's headers stay in this file: they use the words that Qt's keyword
// macros would otherwise take.
#include <gio/gio.h>

#include "platform/Associations.h"

#include "platform/FileNames.h"

namespace platform {

namespace {
// Takes over the reference that GIO returned; the deleter drops it when the last copy of the
// AppLookup goes. A null info gives an empty AppLookup, so found() is false.
AppLookup wrap(GAppInfo *info)
{
    AppLookup out;
    if (!info)
        return out;
    out.app = std::shared_ptr<void>(info, [](void *p) { g_object_unref(p); });
    out.name = QString::fromUtf8(g_app_info_get_name(info));
    return out;
}

// Copies the message before freeing the GError; with no error set, the fallback text stands in.
QString takeError(GError *err, const char *fallback)
{
    if (!err)
        return QString::fromUtf8(fallback);
    const QString text = QString::fromUtf8(err->message);
    g_error_free(err);
    return text;
}

GAppInfo *appOf(const AppLookup &app)
{
    return static_cast<GAppInfo *>(app.app.get());
}
} // namespace

AppLookup DefaultAppForFile(const QString &path)
{
    const QByteArray native = EncodeFileName(path);
    gchar *type = nullptr;
    GFile *file = g_file_new_for_path(native.constData());
    GError *err = nullptr;
    // When the file cannot be queried, the error is dropped and the type is guessed from the name
    // alone (no data is given to the guess).
    if (GFileInfo *info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                            G_FILE_QUERY_INFO_NONE, nullptr, &err)) {
        // The type is copied because the string belongs to the GFileInfo, which is released on the
        // next line.
        if (const char *t = g_file_info_get_content_type(info))
            type = g_strdup(t);
        g_object_unref(info);
    } else {
        g_clear_error(&err);
    }
    g_object_unref(file);
    if (!type)
        type = g_content_type_guess(native.constData(), nullptr, 0, nullptr);

    // FALSE does not ask for a program that can open URIs. Even when no program is found, the
    // content type is still filled in.
    AppLookup out = wrap(g_app_info_get_default_for_type(type, FALSE));
    out.contentType = QString::fromUtf8(type);
    g_free(type);
    return out;
}

AppLookup DefaultAppForScheme(const QString &scheme)
{
    const QByteArray s = scheme.toUtf8();
    return wrap(g_app_info_get_default_for_uri_scheme(s.constData()));
}

LaunchResult LaunchWithFile(const AppLookup &app, const QString &path)
{
    LaunchResult r;
    GAppInfo *info = appOf(app);
    if (!info) {
        r.error = QStringLiteral("No program to start");
        return r;
    }
    const QByteArray native = EncodeFileName(path);
    GFile *file = g_file_new_for_path(native.constData());
    // The list does not own the GFile: it is freed with g_list_free, and the file is released on
    // its own after that.
    GList *files = g_list_append(nullptr, file);
    GError *err = nullptr;
    r.ok = g_app_info_launch(info, files, nullptr, &err);
    if (!r.ok)
        r.error = takeError(err, "The program could not be started");
    else
        g_clear_error(&err);
    g_list_free(files);
    g_object_unref(file);
    return r;
}

QString UriTooLongText(qsizetype bytes)
{
    return QStringLiteral("Argument list too long: the message needs %1 bytes, but one "
                          "command-line argument may hold at most %2 bytes")
        .arg(bytes)
        .arg(kMaxArgumentBytes);
}

LaunchResult LaunchWithUri(const AppLookup &app, const QByteArray &uri)
{
    LaunchResult r;
    GAppInfo *info = appOf(app);
    if (!info) {
        r.error = QStringLiteral("No program to start");
        return r;
    }
    // This is the same limit that MailSession::ComposeError checks, tested here again before any
    // program starts.
    if (uri.size() > kMaxArgumentBytes) {
        r.error = UriTooLongText(uri.size());
        return r;
    }
    // GIO only reads the string; the list holds a pointer into `uri`, which stays alive for the
    // whole call.
    GList *uris = g_list_append(nullptr, const_cast<char *>(uri.constData()));
    GError *err = nullptr;
    r.ok = g_app_info_launch_uris(info, uris, nullptr, &err);
    if (!r.ok)
        r.error = takeError(err, "The program could not be started");
    else
        g_clear_error(&err);
    g_list_free(uris);
    return r;
}

} // namespace platform
