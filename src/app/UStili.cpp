/*
 * Turns the name of a theme into six style names and those into the colours the application shows.
 * StiliDelTema does the first step; ColoriDiStile reduces one style name to five colours by a word
 * found in it. TavolozzaDelTema and FoglioDelTema take the six names, look their colours up
 * through ColoriDiStile and give the palette and the style sheet, which are meant to be used
 * together. The functions keep no state besides two constant tables, so equal arguments give equal
 * results.
 */
#include "app/UStili.h"

#include <QHash>

using namespace Qt::StringLiterals;

// A name found in the table wins and versione is then ignored; it counts only for other names, an
// empty one included. The match is exact, so "office2010blue" in small letters falls through to
// the system's styles. The six strings of an entry follow the field order of TStiliStyler, and two
// swapped ones would still compile. One theme can mix families: Office2007Luna has a 2003 tool bar
// and panel.
TStiliStyler StiliDelTema(const QString& tema, TVersioneSistema versione)
{
    // Menu, tool bar, preview menu, panel, status bar, pager.
    static const QHash<QString, TStiliStyler> tabella = {
        {u"Office2003Blue"_s,
         {u"osOffice2003Blue"_s, u"bsOffice2003Blue"_s, u"psOffice2003Blue"_s, u"psXP"_s,
          u"psOffice2003Blue"_s, u"psOffice2003Blue"_s}},
        {u"Office2003Olive"_s,
         {u"osOffice2003Olive"_s, u"bsOffice2003Olive"_s, u"psOffice2003Olive"_s, u"psTMS"_s,
          u"psOffice2003Olive"_s, u"psOffice2003Olive"_s}},
        {u"Office2003Silver"_s,
         {u"osOffice2003Silver"_s, u"bsOffice2003Silver"_s, u"psOffice2003Silver"_s, u"psFlat"_s,
          u"psOffice2003Silver"_s, u"psOffice2003Silver"_s}},
        {u"Office2007Luna"_s,
         {u"osOffice2007Luna"_s, u"bsOffice2003Blue"_s, u"psOffice2007Luna"_s, u"psOffice2003Blue"_s,
          u"psOffice2007Luna"_s, u"psOffice2007Luna"_s}},
        {u"Office2007Obsidian"_s,
         {u"osOffice2007Obsidian"_s, u"bsOffice2007Obsidian"_s, u"psOffice2007Obsidian"_s,
          u"psOffice2003Olive"_s, u"psOffice2007Obsidian"_s, u"psOffice2007Obsidian"_s}},
        {u"Office2007Silver"_s,
         {u"osOffice2007Silver"_s, u"bsOffice2007Silver"_s, u"psOfficeXP"_s, u"psOffice2007Obsidian"_s,
          u"psOffice2007Silver"_s, u"psOffice2007Silver"_s}},
        {u"Office2010Blue"_s,
         {u"osOffice2010Blue"_s, u"bsOffice2010Blue"_s, u"psTerminal"_s, u"psOffice2007Silver"_s,
          u"psOffice2010Blue"_s, u"psOffice2010Blue"_s}},
        {u"Office2010Black"_s,
         {u"osOffice2010Black"_s, u"bsOffice2010Black"_s, u"psOffice2010Silver"_s, u"psWindows7"_s,
          u"psOffice2010Black"_s, u"psOffice2010Black"_s}},
        {u"Office2010Silver"_s,
         {u"osOffice2010Silver"_s, u"bsOffice2010Silver"_s, u"psOffice2010Blue"_s, u"psWindowsVista"_s,
          u"psOffice2010Silver"_s, u"psOffice2010Silver"_s}},
    };
    // The table is built at the first call and kept; the caller gets a copy of the entry.
    const auto trovato = tabella.constFind(tema);
    if (trovato != tabella.cend())
        return *trovato;
    switch (versione) {
    case TVersioneSistema::Windows7:
        return {u"osWindows7"_s,  u"bsWindows7"_s, u"psWindowsVista"_s,
                u"psWindowsXP"_s, u"psWindows7"_s, u"psWindows7"_s};
    case TVersioneSistema::Vista:
        return {u"osVista"_s,   u"bsWindowsVista"_s, u"psOffice2007Silver"_s,
                u"psWhidbey"_s, u"psWindowsVista"_s, u"psWindowsVista"_s};
    // Leaves the switch to share the last return, which also covers a value outside the enum. With
    // no default label, compilers can warn when a new version is added but not handled.
    case TVersioneSistema::Precedente:
        break;
    }
    return {u"osOfficeXP"_s,         u"bsWindowsXP"_s, u"psWindowsXP"_s,
            u"psOffice2003Silver"_s, u"psWindowsXP"_s, u"psWindowsXP"_s};
}

// The first word of the table that occurs in the name decides. "psOffice2010Blue" stops at
// "2010Blue"; "psOffice2003Blue" does not contain that and goes on to "Blue".
TColoriStile ColoriDiStile(const QString& stile)
{
    // By the family the style name belongs to; the prefix (os, bs, ps) does not matter.
    struct TFamiglia
    {
        // Points to a string literal, which lives as long as the program; QStringView finds its
        // length by the closing zero.
        const char16_t* parola;
        // Given in the order background, inactive tab, active tab, border, text.
        TColoriStile colori;
    };
    // A longer word must stand before a shorter one it contains: with "Silver" ahead of
    // "2010Silver", the 2010 colours would never be reached. Keep to this when adding a family.
    static const TFamiglia famiglie[] = {
        {u"2010Blue",
         {QColor(0xDF, 0xE9, 0xF5), QColor(0xC9, 0xDA, 0xEE), QColor(0xFF, 0xFF, 0xFF),
          QColor(0x8D, 0xB2, 0xE3), QColor(0x1E, 0x39, 0x5B)}},
        {u"2010Silver",
         {QColor(0xEE, 0xF0, 0xF3), QColor(0xDB, 0xDF, 0xE6), QColor(0xFF, 0xFF, 0xFF),
          QColor(0xA5, 0xAC, 0xB5), QColor(0x3B, 0x3B, 0x3B)}},
        {u"2010Black",
         {QColor(0x6F, 0x6F, 0x6F), QColor(0x4F, 0x4F, 0x4F), QColor(0xD6, 0xD6, 0xD6),
          QColor(0x2E, 0x2E, 0x2E), QColor(0xF0, 0xF0, 0xF0)}},
        {u"Obsidian",
         {QColor(0x53, 0x56, 0x5B), QColor(0x3E, 0x41, 0x46), QColor(0xDA, 0xDC, 0xE0),
          QColor(0x2B, 0x2D, 0x31), QColor(0xF2, 0xF2, 0xF2)}},
        {u"Luna",
         {QColor(0xBF, 0xDB, 0xFF), QColor(0xA5, 0xC6, 0xF2), QColor(0xFF, 0xF4, 0xD0),
          QColor(0x65, 0x93, 0xCF), QColor(0x15, 0x42, 0x8B)}},
        {u"Olive",
         {QColor(0xEC, 0xF0, 0xDC), QColor(0xD4, 0xDC, 0xBA), QColor(0xFF, 0xFF, 0xF4),
          QColor(0x93, 0xA0, 0x70), QColor(0x37, 0x46, 0x1C)}},
        {u"Silver",
         {QColor(0xEB, 0xEB, 0xF0), QColor(0xD6, 0xD6, 0xE0), QColor(0xFF, 0xFF, 0xFF),
          QColor(0x9E, 0x9E, 0xB0), QColor(0x30, 0x30, 0x40)}},
        {u"Blue",
         {QColor(0xD6, 0xE6, 0xFB), QColor(0xB5, 0xCF, 0xF3), QColor(0xFF, 0xFF, 0xFF),
          QColor(0x6C, 0x95, 0xD1), QColor(0x10, 0x28, 0x58)}},
        {u"Terminal",
         {QColor(0x20, 0x20, 0x20), QColor(0x30, 0x30, 0x30), QColor(0x00, 0x60, 0x00),
          QColor(0x00, 0xA0, 0x00), QColor(0x40, 0xFF, 0x40)}},
    };
    // Upper and lower case count. Names with none of the words, such as "psXP" or "bsWindows7",
    // leave the loop and get the grey below.
    for (const TFamiglia& f : famiglie)
        if (stile.contains(QStringView(f.parola)))
            return f.colori;
    // Windows 7, Vista, XP, Whidbey, TMS, Flat: the system's own light grey.
    return {QColor(0xF0, 0xF0, 0xF0), QColor(0xE3, 0xE3, 0xE3), QColor(0xFF, 0xFF, 0xFF),
            QColor(0xA0, 0xA0, 0xA0), QColor(0x00, 0x00, 0x00)};
}

QPalette TavolozzaDelTema(const TStiliStyler& stili)
{
    // The pager's style alone sets the palette, so two themes with the same pager share it; menus,
    // bars and panels get their own colours from the style sheet.
    const TColoriStile c = ColoriDiStile(stili.Pager);
    QPalette p;
    p.setColor(QPalette::Window, c.Sfondo);
    p.setColor(QPalette::WindowText, c.Testo);
    p.setColor(QPalette::Button, c.Scheda);
    p.setColor(QPalette::ButtonText, c.Testo);
    p.setColor(QPalette::Base, Qt::white);
    // 104 means four per cent brighter: the 0x6F grey of the 2010 black family becomes about 0x73.
    p.setColor(QPalette::AlternateBase, c.Sfondo.lighter(104));
    // Black and not c.Testo, because Base stays white in every theme: the 0xF0 grey text of the
    // 2010 black family would hardly show on it.
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Highlight, c.Bordo);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    // setColor fills every group: without this, what is disabled (a tool
    // button with nothing to do, a locked page) would look enabled.
    const QColor spento(0x8C, 0x8C, 0x8C);
    // Has to follow the calls above, which write the disabled group too and would overwrite this
    // grey.
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        p.setColor(QPalette::Disabled, r, spento);
    return p;
}

QString FoglioDelTema(const TStiliStyler& stili)
{
    const TColoriStile pager = ColoriDiStile(stili.Pager);
    const TColoriStile menu = ColoriDiStile(stili.Menu);
    const TColoriStile barra = ColoriDiStile(stili.ToolBar);
    const TColoriStile stato = ColoriDiStile(stili.StatusBar);
    const TColoriStile pannello = ColoriDiStile(stili.Panel);
    // Gives the "#rrggbb" form that style sheets understand.
    auto n = [](const QColor& c) { return c.name(); };
    // The first arg call fills the nine lowest numbers, %1 to %9, and the second the remaining
    // six, %10 to %15, so the arguments must stand in the order of the numbers. %1 occurs twice
    // and still takes one argument. A further colour needs the number %16 and a place at the end
    // of the second call. Menus use the active tab colour as background and the inactive one for
    // the selected entry, with the text fixed to black.
    return QStringLiteral(
               // Pager: tabs with a right ramp (the top right corner cut round).
               "QTabWidget#Dichiarazioni::pane { border: 1px solid %1; background: %2; }"
               "QTabWidget#Dichiarazioni > QTabBar::tab { background: %3; color: %4; border: 1px solid %1;"
               " border-bottom: none; border-top-right-radius: 10px; padding: 4px 14px 4px 8px; "
               "margin-right: 1px; }"
               "QTabWidget#Dichiarazioni > QTabBar::tab:selected { background: %5; }"
               "QMenu { background: %6; color: %7; border: 1px solid %8; }"
               "QMenu::item:selected { background: %9; }"
               "QMenu::item:disabled { color: #8c8c8c; }"
               "QToolBar { background: %10; border: none; }"
               "QStatusBar { background: %11; color: %12; }"
               "*[attestaPannello=\"true\"] { background: %13; color: %14; border: 1px solid %15; }")
        .arg(n(pager.Bordo), n(pager.Sfondo), n(pager.Scheda), n(pager.Testo), n(pager.Attiva),
             n(menu.Attiva), n(Qt::black), n(menu.Bordo), n(menu.Scheda))
        .arg(n(barra.Sfondo), n(stato.Scheda), n(stato.Testo), n(pannello.Scheda), n(pannello.Testo),
             n(pannello.Bordo));
}
