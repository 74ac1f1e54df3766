// The lists of the login.
#include "client/frame/core/login_lists.h"

const uint32_t LOGIN_LIST_TYPES[LOGIN_LIST_COUNT] = {58, 15, 14, 17, 13, 16, 10, 31, 9, 4, 6, 53, 59, 11, 62, 5};
