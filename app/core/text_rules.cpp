// The characters that the title and search fields accept: letters, digits, space, hyphen,
// parentheses, comma, apostrophe and the accented letters of the editions' languages (the
// Romanian s and t with cedilla). "|" and the characters of web forms are refused.
#include "app/core/grentu.h"

namespace jr::app {

const char* const kAllowedTextChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -(),'"
    "ăĂâÂîÎşŞţŢÁÉÍÑÓÚÜáéíñóúü¿¡ÀÈÌÒÙàèìòùÛŸÆÇÊËÏÔŒûÿæçêëïôœÃÕãõ";

}  // namespace jr::app
