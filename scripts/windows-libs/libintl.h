/* The gettext family for a build without translations: each answers the message it is given.
   GLib needs a libintl even with its translations switched off. */
#ifndef LIBINTL_H
#define LIBINTL_H

#include <locale.h>

/* The category of messages, which Windows' locale.h lacks (GNU gettext's value). */
#ifndef LC_MESSAGES
#define LC_MESSAGES 1729
#endif

#ifdef __cplusplus
extern "C" {
#endif

char *gettext (const char *msgid) __attribute__ ((format_arg (1)));
char *dgettext (const char *domain, const char *msgid) __attribute__ ((format_arg (2)));
char *dcgettext (const char *domain, const char *msgid, int category) __attribute__ ((format_arg (2)));
char *ngettext (const char *msgid, const char *msgid_plural, unsigned long n)
  __attribute__ ((format_arg (1))) __attribute__ ((format_arg (2)));
char *dngettext (const char *domain, const char *msgid, const char *msgid_plural, unsigned long n)
  __attribute__ ((format_arg (2))) __attribute__ ((format_arg (3)));
char *dcngettext (const char *domain, const char *msgid, const char *msgid_plural, unsigned long n,
                  int category) __attribute__ ((format_arg (2))) __attribute__ ((format_arg (3)));
char *textdomain (const char *domain);
char *bindtextdomain (const char *domain, const char *dirname);
char *bind_textdomain_codeset (const char *domain, const char *codeset);

#ifdef __cplusplus
}
#endif

#endif
