// The accessible names: one row per operated control with its seven language columns, RO_KZ
// reading the RO column.
#include "editions/accessible_names.h"

#include "editions/catalogue_rows.h"

namespace jr::editions {

namespace {

// Turns a country code into the list of names for the operated controls in that edition's
// language. The wording sits in a constant table with one Row per control, and accessible_names()
// walks it once: column_for() picks the language column, rows::in() reads that column out of each
// row, and the result is a new vector in table order. Nothing is kept between calls. Choosing
// between a label's own text and the row's text is left to the receiver of the list, which gets
// both.
struct Row {
  // The control's name as the controller spells it, for example in its list of controls that start
  // hidden. It is plain text, so a misspelt name still compiles. No two rows share one: where a
  // state has a control of its own it also has its own row, so button_ear reads "Only jokes not
  // heard yet" while button_ear_click reads "All jokes, not only those not heard".
  const char* control;
  // This can be the control itself, as for button_fblogin, or a separate one, as
  // text_button_record is for button_record. It does not identify a row: button_report_inactive
  // and button_report both point at text_button_report, yet their own texts differ ("Report" and
  // "Confirm the report").
  const char* label;  // the label control, or ""
  // Position alone tells the languages apart, so two strings in the wrong order still compile and
  // give one edition the other's wording. The order has to agree with the column that column_for()
  // returns. Each row writes out all seven strings even where they coincide: button_record has
  // "Gravar" in both Portuguese columns, and button_french has "Français" in every column because
  // the welcome list does not depend on the edition.
  rows::Texts texts;
};

// Columns: RO, EN, FR, IT, PT_BR, PT_PT, SP. A button with a label on its face is named by that
// label (the layout's text in the edition's language); its row is the name while it has none.
// clang-format off
constexpr Row kRows[] = {
    {"button_menu", "", {"Meniu", "Menu", "Menu", "Menu", "Menu", "Menu", "Menú"}},
    {"text_search", "", {"Caută banc sau bancher", "Search a joke or a joker", "Chercher une blague ou un blagueur", "Cerca una barzelletta o un burlone", "Buscar piada ou piadista", "Procurar piada ou piadista", "Buscar chiste o humorista"}},
    {"button_sageata_left", "", {"Bancul anterior", "Previous joke", "Blague précédente", "Barzelletta precedente", "Piada anterior", "Piada anterior", "Chiste anterior"}},
    {"button_sageata_right", "", {"Bancul următor", "Next joke", "Blague suivante", "Barzelletta successiva", "Próxima piada", "Próxima piada", "Chiste siguiente"}},
    {"button_listen_one", "text_button_listen_one", {"Ascultă pe rând", "All jokes", "Toutes les blagues", "Tutte le barzellette", "Todas as piadas", "Todas as piadas", "Todos los chistes"}},
    {"button_play", "", {"Ascultă bancul", "Play the joke", "Écouter la blague", "Ascolta la barzelletta", "Ouvir a piada", "Escutar a piada", "Escuchar el chiste"}},
    {"button_pause", "", {"Pauză", "Pause", "Pause", "Pausa", "Pausa", "Pausa", "Pausa"}},
    {"hitbar", "", {"Derulează bancul", "Seek in the joke", "Avancer dans la blague", "Scorri la barzelletta", "Avançar na piada", "Avançar na piada", "Avanzar en el chiste"}},
    {"button_vote_plus", "", {"Votează pentru", "Vote up", "Voter pour", "Vota a favore", "Votar a favor", "Votar a favor", "Votar a favor"}},
    {"button_vote_minus", "", {"Votează contra", "Vote down", "Voter contre", "Vota contro", "Votar contra", "Votar contra", "Votar en contra"}},
    {"button_fblogin_vot", "button_fblogin_vot", {"Autentifică-te ca să votezi", "Log in to vote", "Connecte-toi pour voter", "Accedi per votare", "Entre para votar", "Entra para votar", "Inicia sesión para votar"}},
    {"button_report_inactive", "text_button_report", {"Raportează", "Report", "Signaler", "Segnala", "Denunciar", "Denunciar", "Denunciar"}},
    {"button_report", "text_button_report", {"Confirmă raportarea", "Confirm the report", "Confirmer le signalement", "Conferma la segnalazione", "Confirmar a denúncia", "Confirmar a denúncia", "Confirmar la denuncia"}},
    {"button_like", "text_button_like", {"Îmi place", "Like", "J'aime", "Mi piace", "Curtir", "Gosto", "Me gusta"}},
    {"button_share", "text_button_share", {"Distribuie", "Share", "Partager", "Condividi", "Compartilhar", "Partilhar", "Compartir"}},
    {"button_ordonare", "text_sort", {"Mergi la capăt", "Go to the other end", "Aller à l'autre bout", "Vai all'altro capo", "Ir para a outra ponta", "Ir para a outra ponta", "Ir al otro extremo"}},
    {"button_ear", "", {"Doar bancurile neascultate", "Only jokes not heard yet", "Seulement les blagues pas encore écoutées", "Solo le barzellette non ancora ascoltate", "Só as piadas ainda não ouvidas", "Só as piadas ainda não escutadas", "Solo los chistes aún no escuchados"}},
    {"button_ear_click", "", {"Toate bancurile, nu doar cele neascultate", "All jokes, not only those not heard", "Toutes les blagues, pas seulement les nouvelles", "Tutte le barzellette, non solo le nuove", "Todas as piadas, não só as novas", "Todas as piadas, não só as novas", "Todos los chistes, no solo los nuevos"}},
    {"button_score", "", {"Doar cele mai bune bancuri", "Only the best jokes", "Seulement les meilleures blagues", "Solo le barzellette migliori", "Só as melhores piadas", "Só as melhores piadas", "Solo los mejores chistes"}},
    {"button_score_click", "", {"Toate bancurile, nu doar cele mai bune", "All jokes, not only the best", "Toutes les blagues, pas seulement les meilleures", "Tutte le barzellette, non solo le migliori", "Todas as piadas, não só as melhores", "Todas as piadas, não só as melhores", "Todos los chistes, no solo los mejores"}},
    {"main_author_arrow", "", {"Mai mulţi bancheri", "More jokers", "Plus de blagueurs", "Altri burloni", "Mais piadistas", "Mais piadistas", "Más humoristas"}},
    {"button_users_drag", "", {"Derulează bancherii", "Scroll the jokers", "Faire défiler les blagueurs", "Scorri i burloni", "Rolar os piadistas", "Percorrer os piadistas", "Desplazar los humoristas"}},
    {"button_play_radio", "", {"Ascultă radioul", "Play the radio", "Écouter la radio", "Ascolta la radio", "Ouvir a rádio", "Escutar a rádio", "Escuchar la radio"}},
    {"button_stop_radio", "", {"Opreşte radioul", "Stop the radio", "Arrêter la radio", "Ferma la radio", "Parar a rádio", "Parar a rádio", "Parar la radio"}},
    {"button_like_radio", "", {"Îmi place radioul", "Like the radio", "J'aime la radio", "Mi piace la radio", "Curtir a rádio", "Gosto da rádio", "Me gusta la radio"}},
    {"button_share_radio", "", {"Distribuie radioul", "Share the radio", "Partager la radio", "Condividi la radio", "Compartilhar a rádio", "Partilhar a rádio", "Compartir la radio"}},
    {"footer_off", "", {"Spune un banc", "Tell a joke", "Raconte une blague", "Racconta una barzelletta", "Conte uma piada", "Conta uma piada", "Cuenta un chiste"}},
    {"footer_off_main", "text_stii_banc", {"Spune un banc", "Tell a joke", "Raconte une blague", "Racconta una barzelletta", "Conte uma piada", "Conta uma piada", "Cuenta un chiste"}},
    {"button_movedown", "", {"Închide înregistrarea", "Close the recording panel", "Fermer l'enregistrement", "Chiudi la registrazione", "Fechar a gravação", "Fechar a gravação", "Cerrar la grabación"}},
    {"button_record", "text_button_record", {"Înregistrează", "Record", "Enregistrer", "Registra", "Gravar", "Gravar", "Grabar"}},
    {"button_play_live", "text_button_play_live", {"Ascultă-ţi bancul", "Hear your joke", "Écoute ta blague", "Ascolta la tua barzelletta", "Ouça sua piada", "Escuta a tua piada", "Escucha tu chiste"}},
    {"button_slider", "", {"Subţiază vocea", "Thin the voice", "Affiner la voix", "Assottiglia la voce", "Afinar a voz", "Afinar a voz", "Afinar la voz"}},
    {"button_nota_1", "", {"Muzica 1", "Music 1", "Musique 1", "Musica 1", "Música 1", "Música 1", "Música 1"}},
    {"button_nota_2", "", {"Muzica 2", "Music 2", "Musique 2", "Musica 2", "Música 2", "Música 2", "Música 2"}},
    {"button_nota_3", "", {"Muzica 3", "Music 3", "Musique 3", "Musica 3", "Música 3", "Música 3", "Música 3"}},
    {"button_nota_4", "", {"Muzica 4", "Music 4", "Musique 4", "Musica 4", "Música 4", "Música 4", "Música 4"}},
    {"text_input_title", "", {"Titlul bancului", "Title of your joke", "Titre de ta blague", "Titolo della barzelletta", "Título da piada", "Título da piada", "Título del chiste"}},
    {"button_fblogin", "button_fblogin", {"Autentificare cu Facebook", "Log in with Facebook", "Connexion avec Facebook", "Accedi con Facebook", "Entrar com o Facebook", "Entrar com o Facebook", "Iniciar sesión con Facebook"}},
    {"button_fblogout", "button_fblogout", {"Ieşire din cont", "Log out", "Déconnexion", "Esci", "Sair", "Sair", "Cerrar sesión"}},
    {"button_trimite", "text_button_trimite", {"Trimite", "Send", "Envoyer", "Invia", "Enviar", "Enviar", "Enviar"}},
    {"button_ear_menu", "", {"Doar bancurile neascultate", "Only jokes not heard yet", "Seulement les blagues pas encore écoutées", "Solo le barzellette non ancora ascoltate", "Só as piadas ainda não ouvidas", "Só as piadas ainda não escutadas", "Solo los chistes aún no escuchados"}},
    {"button_ear_click_menu", "", {"Toate bancurile, nu doar cele neascultate", "All jokes, not only those not heard", "Toutes les blagues, pas seulement les nouvelles", "Tutte le barzellette, non solo le nuove", "Todas as piadas, não só as novas", "Todas as piadas, não só as novas", "Todos los chistes, no solo los nuevos"}},
    {"button_score_menu", "", {"Doar cele mai bune bancuri", "Only the best jokes", "Seulement les meilleures blagues", "Solo le barzellette migliori", "Só as melhores piadas", "Só as melhores piadas", "Solo los mejores chistes"}},
    {"button_score_click_menu", "", {"Toate bancurile, nu doar cele mai bune", "All jokes, not only the best", "Toutes les blagues, pas seulement les meilleures", "Tutte le barzellette, non solo le migliori", "Todas as piadas, não só as melhores", "Todas as piadas, não só as melhores", "Todos los chistes, no solo los mejores"}},
    {"button_country_menu", "button_country_menu", {"Alege ediţia", "Choose the edition", "Choisir l'édition", "Scegli l'edizione", "Escolher a edição", "Escolher a edição", "Elegir la edición"}},
    {"button_fblogin_menu", "button_fblogin_menu", {"Autentificare cu Facebook", "Log in with Facebook", "Connexion avec Facebook", "Accedi con Facebook", "Entrar com o Facebook", "Entrar com o Facebook", "Iniciar sesión con Facebook"}},
    {"button_fblogout_menu", "button_fblogout_menu", {"Ieşire din cont", "Log out", "Déconnexion", "Esci", "Sair", "Sair", "Cerrar sesión"}},
    {"button_like_menu", "button_like_menu", {"Îmi place pagina", "Like our page", "J'aime la page", "Mi piace la pagina", "Curtir a página", "Gosto da página", "Me gusta la página"}},
    {"text_inchide_termeni", "text_inchide_termeni", {"Închide", "Close", "Fermer", "Chiudi", "Fechar", "Fechar", "Cerrar"}},
    // The welcome list names each language in itself, in every edition.
    {"button_romanian", "", {"Română", "Română", "Română", "Română", "Română", "Română", "Română"}},
    {"button_english", "", {"English", "English", "English", "English", "English", "English", "English"}},
    {"button_french", "", {"Français", "Français", "Français", "Français", "Français", "Français", "Français"}},
    {"button_italian", "", {"Italiano", "Italiano", "Italiano", "Italiano", "Italiano", "Italiano", "Italiano"}},
    {"button_portuguese_br", "", {"Português do Brasil", "Português do Brasil", "Português do Brasil", "Português do Brasil", "Português do Brasil", "Português do Brasil", "Português do Brasil"}},
    {"button_portuguese_pt", "", {"Português de Portugal", "Português de Portugal", "Português de Portugal", "Português de Portugal", "Português de Portugal", "Português de Portugal", "Português de Portugal"}},
    {"button_spanish", "", {"Español", "Español", "Español", "Español", "Español", "Español", "Español"}},
};
// clang-format on

}  // namespace

// The answer is all or nothing: nullopt when column_for() finds no column for the country,
// otherwise one entry for every row of kRows, so a returned list is never empty or partial. With
// the PT_PT column, button_like gives the label text_button_like and the text "Gosto"; with PT_BR
// the text is "Curtir". The text is filled in also when there is a label, which lets the receiver
// fall back on it while that label shows nothing.
std::optional<std::vector<AccessibleName>> accessible_names(std::string_view country) {
  // Looked up once before the loop, since a country fixes a single column for the whole table.
  // RO_KZ lands on the RO column, so both give "Meniu" for button_menu and no eighth string has to
  // be maintained.
  const auto column = column_for(country);
  // This has to come before the loop, which dereferences column: reading an empty optional is
  // undefined behaviour. No default language is substituted, so the caller can tell an unknown
  // country from a known one.
  if (!column) return std::nullopt;
  std::vector<AccessibleName> out;
  // One entry is pushed per row, so the final size is known and the vector does not reallocate
  // while it fills. std::size counts the array itself; adding or removing a row needs no change
  // here.
  out.reserve(std::size(kRows));
  // The braces fill the entry by position: control, label, then the text in the chosen language.
  // Only the third part depends on the country. An empty label is passed on as it is, and neither
  // name is checked against the layout. For button_menu with the SP column the entry is
  // "button_menu", "", "Menú".
  for (const auto& r : kRows) out.push_back({r.control, r.label, rows::in(r.texts, *column)});
  return out;
}

}  // namespace jr::editions
