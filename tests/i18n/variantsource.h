#pragma once

#include <QString>

// The text of a source file as one program's build sees it: branches of
// `#if defined(ZIRVO_VARIANT_X)`, `#if !defined(...)`, `#elif defined(...)`,
// `#ifdef`/`#ifndef` on a variant macro are resolved for `variantMacro`; their
// directives and dropped lines become empty lines, so line numbers stay.
// Every other conditional is kept whole, as lupdate would read it.
QString variantSource(const QString &source, const QString &variantMacro);
