/*
 * Renders the store page as UTF-8 HTML with one card per catalogue app, in the given order: its
 * logo, its name, a blurb and an "添加" link to "NUBO:" plus the name. The cards sit inside a fixed
 * page that links the site's two style sheets and states the app count.
 */
#include "storepage.h"

using namespace Qt::StringLiterals;

// toHtmlEscaped replaces &, <, > and double quotes, which covers both text and the double-quoted
// attributes used below.
QString StorePage::escapeHtml(const QString& text)
{
    return text.toHtmlEscaped();
}

QByteArray StorePage::render(const QList<CatalogueApp>& apps, const Blurb& blurb)
{
    QString cards;
    for (const CatalogueApp& app : apps) {
        const QString name = escapeHtml(app.name);
        // A missing callback or empty blurb falls back to the window size, e.g. width 360 and
        // height 520 show "窗口 360 × 520".
        QString text = blurb ? blurb(app) : QString();
        if (text.isEmpty())
            text = u"窗口 %1 × %2"_s.arg(app.width).arg(app.height);
        // The name is escaped once and used in both heading and link, so "A&B" appears as
        // "NUBO:A&amp;B" in the source, which the browser decodes back to "NUBO:A&B".
        cards += u"<li class=\"card\">"
                 u"<img class=\"logo\" src=\""_s +
                 escapeHtml(app.logo) +
                 u"\" alt=\"\" width=\"64\" height=\"64\">"
                 u"<div class=\"info\"><h2>"_s +
                 name + u"</h2><p>"_s + escapeHtml(text) +
                 u"</p></div>"
                 u"<a class=\"add\" href=\"NUBO:"_s +
                 name + u"\" title=\"添加到当前桌面\">添加</a></li>\n"_s;
    }

    const QString page = u"<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                         u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                         u"<title>应用市场</title>\n"
                         u"<link rel=\"stylesheet\" href=\"/css/site.css\">\n"
                         u"<link rel=\"stylesheet\" href=\"/css/store.css\">\n"
                         u"</head>\n<body class=\"store\">\n"
                         u"<header class=\"store-head\"><h1>应用市场</h1>"
                         u"<p>挑选喜欢的应用，点“添加”放到当前桌面。共 "_s +
                         QString::number(apps.size()) +
                         u" 款应用。</p></header>\n"
                         u"<ul class=\"cards\">\n"_s +
                         cards +
                         u"</ul>\n"
                         u"<footer class=\"store-foot\"><a href=\"/samples/dialogs.html\">"
                         u"试试网页的对话框、弹窗和右键菜单</a></footer>\n</body>\n</html>\n"_s;
    return page.toUtf8();
}
