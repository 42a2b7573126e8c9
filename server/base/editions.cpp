// Edition table and the server's own texts in each edition's language.
// The app shows these texts as received, so they must never contain "|".
#include "server/base/editions.h"

#include <array>

namespace jr::server {

// Holds two constant tables, one of editions and one of reply texts, and answers lookups in them
// by linear search. An edition is found by its code, and its language field is the key that the
// text functions expect, so a caller goes from code to edition to language to text. The two share
// no other link: a language used in the first table but absent from the second gets English
// replies. Both tables are built on first use and never change afterwards, so references and
// pointers into them stay good for the rest of the run.
const std::vector<Edition>& all_editions() {
  static const std::vector<Edition> table = {
      {"RO", "ro", "ro", "ro", "100000000000001"},    {"RO_KZ", "ro", "ro", "ro", "100000000000001"},
      {"EN", "en", "en", "en", "100000000000002"},    {"FR", "fr", "fr", "fr", "100000000000003"},
      {"IT", "it", "it", "it", "100000000000004"},    {"PT_BR", "pt", "pt", "pt-br", "100000000000005"},
      {"PT_PT", "pt", "pt", "pt", "100000000000005"}, {"SP", "sp", "es", "es", "100000000000006"},
  };
  return table;
}

// The match is exact and case-sensitive: "SP" finds the Spanish edition, while "sp" and "ES" find
// nothing. The pointer refers to the static table, so the caller must not free it.
const Edition* find_edition(std::string_view code) {
  for (const auto& e : all_editions())
    if (e.code == code) return &e;
  // An unknown code is an ordinary result, so callers test for null before reading a field.
  return nullptr;
}

// A yes or no is all a path can give, since "ro" belongs to both RO and RO_KZ. Spanish is served
// under "sp", so its language code "es" is not a path.
bool is_edition_path(std::string_view path) {
  for (const auto& e : all_editions())
    if (e.path == path) return true;
  return false;
}

namespace {

struct Texts {
  std::string_view language;
  // The order must follow the enum: no_title has value 3 and so picks the fourth text. A new
  // reason needs a larger array and a text at the same position in every language; a row left
  // short still compiles and yields an empty text.
  std::array<std::string_view, 7> refusals;  // indexed by UploadRefusal
  std::string_view approval;
};

const std::array<Texts, 6>& texts() {
  // English has to stay the first row, because texts_for falls back to row 0.
  static const std::array<Texts, 6> table = {{
      {"en",
       {"The recording could not be read. Please try again.",
        "The recording is not a valid voice take. Please record again.",
        "The joke is too short or too long (max 3 minutes).", "The joke needs a title.",
        "The joke details were not valid. Please try again.",
        "Our server could not save the joke. Please try again later.",
        "Too many jokes are waiting for approval just now. Please try again later."},
       "Thank you! Your joke was received and will appear after approval."},
      {"ro",
       {"Înregistrarea nu a putut fi citită. Te rugăm să încerci din nou.",
        "Înregistrarea nu este validă. Te rugăm să înregistrezi din nou.",
        "Bancul este prea scurt sau prea lung (maxim 3 minute).", "Bancul are nevoie de un titlu.",
        "Datele bancului nu sunt valide. Te rugăm să încerci din nou.",
        "Serverul nu a putut salva bancul. Te rugăm să încerci mai târziu.",
        "Prea multe bancuri aşteaptă acum aprobarea. Te rugăm să încerci mai târziu."},
       "Mulţumim! Bancul a fost primit şi va apărea după aprobare."},
      {"fr",
       {"L'enregistrement est illisible. Merci de réessayer.",
        "L'enregistrement n'est pas valide. Merci d'enregistrer à nouveau.",
        "La blague est trop courte ou trop longue (3 minutes maximum).", "La blague a besoin d'un titre.",
        "Les informations de la blague ne sont pas valides. Merci de réessayer.",
        "Notre serveur n'a pas pu enregistrer la blague. Réessayez plus tard.",
        "Trop de blagues attendent une validation en ce moment. Réessayez plus tard."},
       "Merci ! Votre blague a été reçue et apparaîtra après validation."},
      {"it",
       {"Non è stato possibile leggere la registrazione. Riprova.", "La registrazione non è valida. Registra di nuovo.",
        "La barzelletta è troppo corta o troppo lunga (massimo 3 minuti).", "La barzelletta ha bisogno di un titolo.",
        "I dati della barzelletta non sono validi. Riprova.",
        "Il nostro server non ha potuto salvare la barzelletta. Riprova più tardi.",
        "Troppe barzellette sono in attesa di approvazione. Riprova più tardi."},
       "Grazie! La tua barzelletta è arrivata e apparirà dopo l'approvazione."},
      {"pt",
       {"Não foi possível ler a gravação. Tente de novo.", "A gravação não é válida. Grave de novo.",
        "A piada é curta ou longa demais (máximo 3 minutos).", "A piada precisa de um título.",
        "Os dados da piada não são válidos. Tente de novo.",
        "O nosso servidor não conseguiu guardar a piada. Tente mais tarde.",
        "Há piadas demais à espera de aprovação agora. Tente mais tarde."},
       "Obrigado! A sua piada foi recebida e vai aparecer depois de aprovada."},
      {"es",
       {"No se pudo leer la grabación. Inténtalo de nuevo.", "La grabación no es válida. Graba de nuevo.",
        "El chiste es demasiado corto o demasiado largo (máximo 3 minutos).", "El chiste necesita un título.",
        "Los datos del chiste no son válidos. Inténtalo de nuevo.",
        "Nuestro servidor no pudo guardar el chiste. Inténtalo más tarde.",
        "Hay demasiados chistes esperando aprobación ahora. Inténtalo más tarde."},
       "¡Gracias! Tu chiste llegó y aparecerá después de ser aprobado."},
  }};
  return table;
}

// Expects an edition's language, not its code or path: "es" gives Spanish, but "sp" ends in the
// English fallback.
const Texts& texts_for(std::string_view language) {
  for (const auto& t : texts())
    if (t.language == language) return t;
  return texts()[0];
}

}  // namespace

// The enum value is used directly as an index without a range check, so it must be one of the
// named reasons.
std::string refusal_text(UploadRefusal why, std::string_view language) {
  return std::string(texts_for(language).refusals[static_cast<size_t>(why)]);
}

std::string approval_text(std::string_view language) {
  return std::string(texts_for(language).approval);
}

}  // namespace jr::server
