/* The gettext family for a build without translations (see libintl.h). */
#include "libintl.h"

/* Answers the gettext calls with the caller's own pointers and keeps no state. Nothing is copied,
   so a result lives only as long as its argument and must not be freed or written to, although its
   type lacks const. Domain and category are ignored, and the plural calls share the choice made in
   ngettext. */
char *gettext (const char *msgid) { return (char *) msgid; }
char *dgettext (const char *domain, const char *msgid) { (void) domain; return (char *) msgid; }
char *dcgettext (const char *domain, const char *msgid, int category)
{
  (void) domain;
  (void) category;
  return (char *) msgid;
}
char *ngettext (const char *msgid, const char *msgid_plural, unsigned long n)
{
  /* The English rule: 1 takes the singular, 0 and 2 the plural. */
  return (char *) (n == 1 ? msgid : msgid_plural);
}
char *dngettext (const char *domain, const char *msgid, const char *msgid_plural, unsigned long n)
{
  (void) domain;
  return ngettext (msgid, msgid_plural, n);
}
char *dcngettext (const char *domain, const char *msgid, const char *msgid_plural, unsigned long n,
                  int category)
{
  (void) domain;
  (void) category;
  return ngettext (msgid, msgid_plural, n);
}
/* Null asks for the current domain and gets gettext's default name, even after an earlier call set
   another. */
char *textdomain (const char *domain) { return (char *) (domain ? domain : "messages"); }
char *bindtextdomain (const char *domain, const char *dirname) { (void) domain; return (char *) dirname; }
char *bind_textdomain_codeset (const char *domain, const char *codeset)
{
  (void) domain;
  return (char *) codeset;
}
