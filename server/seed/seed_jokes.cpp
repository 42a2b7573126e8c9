// The sample jokes and names (see seed_jokes.h). Texts only, no logic.
#include "server/seed/seed_jokes.h"

#include <map>
#include <string>

namespace jr::server {

namespace {

// Serves sample jokes, first names and last names by language code from three constant tables. The
// exported functions at the end hand their table and the caller's language to pick(), which falls
// back to English for a language that has no entry. The tables are function-local statics, built
// on first use and kept until the process ends, so the references handed out stay valid and
// nothing is copied. The texts are string_views of literals, so they live equally long. The seeder
// addresses the lists by position and wraps around, which makes their order and length part of the
// result.
const std::map<std::string_view, std::vector<SampleJoke>>& jokes() {
  // Built on the first call; C++ guarantees that this happens once even when several threads
  // arrive together. Each language needs at least one joke, because the seeder takes the index
  // modulo the list's size and an empty list would mean a division by zero.
  static const std::map<std::string_view, std::vector<SampleJoke>> table = {
      {"en",
       {{"The punctual snail",
         "A snail finally reaches the office. His boss says: you are late. The snail says: I left last year, "
         "what more do you want?"},
        {"Gardening advice",
         "My neighbour asked why I talk to my tomatoes. I told him: they never interrupt, and they always "
         "blush at my jokes."},
        {"The honest GPS",
         "My GPS said: in two hundred metres, turn around. Then it added: and while you are at it, rethink "
         "your life choices."},
        {"Diet plan",
         "I started a new diet. I only eat when the fridge light is on. So far, I have eaten a lot at night."},
        {"Job interview",
         "The interviewer asked: what is your biggest weakness? I said: honesty. He said: I don't think that "
         "is a weakness. I said: I don't care what you think."},
        {"The lazy cat",
         "Our cat sleeps sixteen hours a day. The other eight hours he spends planning where to sleep next."}}},
      {"ro",
       {{"Melcul punctual",
         "Un melc ajunge în sfârşit la birou. Şeful îi spune: ai întârziat. Melcul răspunde: am plecat de anul "
         "trecut, ce mai vrei?"},
        {"Vecinul curios",
         "Vecinul mă întreabă de ce vorbesc cu roşiile. I-am spus: nu mă întrerup niciodată şi roşesc la fiecare "
         "glumă."},
        {"Dieta nouă",
         "Am început o dietă nouă. Mănânc doar când e lumina aprinsă în frigider. Până acum, am mâncat mult noaptea."},
        {"Bunica şi telefonul",
         "Bunica m-a sunat să mă întrebe cum se sună de pe telefon. Am întrebat-o de unde mă sună. De pe telefon, "
         "mi-a zis."},
        {"Interviul", "La interviu m-au întrebat unde mă văd peste cinci ani. Am zis: sincer, tot aici, la interviu."},
        {"Pisica leneşă",
         "Pisica noastră doarme şaisprezece ore pe zi. Restul de opt le petrece gândindu-se unde să doarmă."}}},
      {"fr",
       {{"L'escargot ponctuel",
         "Un escargot arrive enfin au bureau. Son patron lui dit : tu es en retard. L'escargot répond : je suis "
         "parti l'année dernière, que veux-tu de plus ?"},
        {"Le GPS honnête",
         "Mon GPS m'a dit : dans deux cents mètres, faites demi-tour. Puis il a ajouté : et repensez votre vie."},
        {"Le régime",
         "J'ai commencé un régime. Je ne mange que quand la lumière du frigo est allumée. Résultat : je mange "
         "surtout la nuit."},
        {"Le chat paresseux",
         "Notre chat dort seize heures par jour. Les huit autres, il réfléchit à l'endroit où il dormira ensuite."},
        {"L'entretien",
         "On m'a demandé où je me vois dans cinq ans. J'ai répondu : honnêtement, toujours ici, en entretien."},
        {"Le voisin",
         "Mon voisin m'a demandé pourquoi je parle à mes tomates. Elles ne m'interrompent jamais, et elles "
         "rougissent."}}},
      {"it",
       {{"La lumaca puntuale",
         "Una lumaca arriva finalmente in ufficio. Il capo le dice: sei in ritardo. La lumaca risponde: sono "
         "partita l'anno scorso, cosa vuoi di più?"},
        {"Il navigatore sincero",
         "Il navigatore mi ha detto: tra duecento metri, torna indietro. Poi ha aggiunto: e ripensa alla tua vita."},
        {"La dieta",
         "Ho iniziato una dieta. Mangio solo quando la luce del frigo è accesa. Finora ho mangiato molto di notte."},
        {"Il gatto pigro",
         "Il nostro gatto dorme sedici ore al giorno. Le altre otto le passa a decidere dove dormire dopo."},
        {"Il colloquio",
         "Al colloquio mi hanno chiesto dove mi vedo tra cinque anni. Ho detto: sinceramente, ancora qui, al "
         "colloquio."},
        {"Il vicino curioso",
         "Il vicino mi ha chiesto perché parlo ai pomodori. Non mi interrompono mai, e arrossiscono alle mie "
         "battute."}}},
      {"pt",
       {{"O caracol pontual",
         "Um caracol chega finalmente ao escritório. O chefe diz: estás atrasado. O caracol responde: saí no ano "
         "passado, queres mais o quê?"},
        {"O GPS sincero",
         "O meu GPS disse: daqui a duzentos metros, volte para trás. Depois acrescentou: e repense a sua vida."},
        {"A dieta",
         "Comecei uma dieta. Só como quando a luz do frigorífico está acesa. Até agora, comi muito à noite."},
        {"O gato preguiçoso",
         "O nosso gato dorme dezasseis horas por dia. As outras oito passa a pensar onde vai dormir a seguir."},
        {"A entrevista",
         "Na entrevista perguntaram onde me vejo daqui a cinco anos. Respondi: sinceramente, aqui, na entrevista."},
        {"O vizinho curioso",
         "O vizinho perguntou porque falo com os tomates. Eles nunca me interrompem, e coram com as minhas piadas."}}},
      {"es",
       {{"El caracol puntual",
         "Un caracol llega por fin a la oficina. El jefe le dice: llegas tarde. El caracol responde: salí el año "
         "pasado, ¿qué más quieres?"},
        {"El GPS sincero", "Mi GPS me dijo: en doscientos metros, dé la vuelta. Luego añadió: y replantéese su vida."},
        {"La dieta",
         "Empecé una dieta. Solo como cuando la luz de la nevera está encendida. De momento, como mucho de noche."},
        {"El gato perezoso",
         "Nuestro gato duerme dieciséis horas al día. Las otras ocho las pasa pensando dónde dormir después."},
        {"La entrevista",
         "En la entrevista me preguntaron dónde me veo en cinco años. Dije: sinceramente, aquí, en la entrevista."},
        {"El vecino curioso",
         "Mi vecino me preguntó por qué hablo con los tomates. Nunca me interrumpen, y se ponen rojos con mis "
         "chistes."}}},
  };
  // A reference to the static table, so callers can keep references into it after the call.
  return table;
}

// The order inside a list matters: the seeder marks tellers with an even number as male and those
// with an odd number as female, and these lists alternate in the same way, starting with a male
// name. With six names teller 7 wraps to index 1, still a female name; a list of odd length would
// break that match after the first pass.
const std::map<std::string_view, std::vector<std::string_view>>& first_names() {
  // Keys are the same language codes as in jokes(). A language added there but not here would get
  // its own jokes told by tellers with English names.
  static const std::map<std::string_view, std::vector<std::string_view>> t = {
      {"en", {"Oliver", "Emma", "Harry", "Grace", "Jack", "Lily"}},
      {"ro", {"Andrei", "Ioana", "Mihai", "Elena", "Radu", "Ana"}},
      {"fr", {"Louis", "Camille", "Hugo", "Chloé", "Jules", "Léa"}},
      {"it", {"Marco", "Giulia", "Luca", "Sofia", "Matteo", "Chiara"}},
      {"pt", {"João", "Beatriz", "Tiago", "Mariana", "Rui", "Inês"}},
      {"es", {"Pablo", "Lucía", "Javier", "Carmen", "Diego", "Marta"}},
  };
  return t;
}

// Combined with first_names() by the seeder, which shifts the last name by one after each pass
// through the first names. Six of each therefore give 36 different full names before a number has
// to be appended.
const std::map<std::string_view, std::vector<std::string_view>>& last_names() {
  // Like the first names, a list must not be empty, since its size is used as a divisor.
  static const std::map<std::string_view, std::vector<std::string_view>> t = {
      {"en", {"Brook", "Fielding", "Marsh", "Hollow", "Cotter", "Wren"}},
      {"ro", {"Popescu", "Ionescu", "Dumitru", "Stan", "Marin", "Lungu"}},
      {"fr", {"Lefèvre", "Moreau", "Girard", "Roux", "Fontaine", "Chevalier"}},
      {"it", {"Rossi", "Bianchi", "Greco", "Conti", "Marino", "Gallo"}},
      {"pt", {"Silva", "Costa", "Pereira", "Santos", "Ferreira", "Lopes"}},
      {"es", {"García", "Romero", "Navarro", "Torres", "Molina", "Ortega"}},
  };
  return t;
}

// Shared lookup for the three tables; T is the list type, so jokes and names follow the same
// fallback rule. It returns a reference into m, so m must outlive the result, which holds for the
// static tables passed here.
template <typename T>
const T& pick(const std::map<std::string_view, T>& m, std::string_view language) {
  // find() rather than operator[], which would not compile on a const map and would otherwise
  // insert an empty list for an unknown language.
  auto it = m.find(language);
  // The "en" entry must exist in each table: at() throws std::out_of_range if it is missing. For
  // example, "de" has no entry and yields the English list, while "fr" yields its own.
  return it == m.end() ? m.at("en") : it->second;
}

}  // namespace

// The language must match a key exactly: "fr" is found, but "FR" or "fr-CA" would get the English
// jokes.
const std::vector<SampleJoke>& sample_jokes(std::string_view language) {
  return pick(jokes(), language);
}
// Falls back on its own, independently of the jokes, so the tables should cover the same
// languages.
const std::vector<std::string_view>& sample_first_names(std::string_view language) {
  return pick(first_names(), language);
}
const std::vector<std::string_view>& sample_last_names(std::string_view language) {
  return pick(last_names(), language);
}

}  // namespace jr::server
