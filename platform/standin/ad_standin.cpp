// The advert overlay: a full-screen test advert with a countdown; events reach the listener
// through the scheduler, so none arrives from inside the call that caused it.
#include "platform/standin/ad_standin.h"

namespace jr::platform {

namespace {
constexpr uint32_t kPanel = 0x14213D, kAccent = 0xFCA311;

// The advert's words in one language; {kind} and {unit} in the body, {n} in the counts.
struct AdWords {
  const char* code;  // the language's edition code ("PT_BR"), or its language ("RO", "SP")
  const char* label;
  const char* title;
  const char* body;
  const char* interstitial;
  const char* rewarded;
  const char* visit;
  const char* close_name;
  const char* close_in;
  const char* reward_in;
  const char* granted;
};

// clang-format off
constexpr AdWords kWords[] = {
    {"EN", "Ad", "Your joke deserves an audience", "A test {kind} from the local advert stand-in ({unit}).", "interstitial", "rewarded video", "Visit advertiser", "Close the advert", "You can close this ad in {n} s", "Reward in {n} s", "Reward granted"},
    {"RO", "Reclamă", "Bancul tău merită public", "O reclamă de probă ({kind}) a înlocuitorului local ({unit}).", "pe tot ecranul", "video cu recompensă", "Vezi oferta", "Închide reclama", "Poţi închide reclama în {n} s", "Recompensă în {n} s", "Recompensă primită"},
    {"FR", "Pub", "Ta blague mérite un public", "Une publicité de test ({kind}) de la doublure locale ({unit}).", "plein écran", "vidéo récompensée", "Voir l'annonceur", "Fermer la publicité", "Fermeture possible dans {n} s", "Récompense dans {n} s", "Récompense obtenue"},
    {"IT", "Annuncio", "La tua barzelletta merita un pubblico", "Un annuncio di prova ({kind}) del sostituto locale ({unit}).", "a schermo intero", "video con premio", "Visita l'inserzionista", "Chiudi l'annuncio", "Puoi chiudere tra {n} s", "Premio tra {n} s", "Premio ottenuto"},
    {"PT_BR", "Anúncio", "Sua piada merece um público", "Um anúncio de teste ({kind}) do substituto local ({unit}).", "em tela cheia", "vídeo premiado", "Visitar o anunciante", "Fechar o anúncio", "Você pode fechar em {n} s", "Prêmio em {n} s", "Prêmio recebido"},
    {"PT_PT", "Anúncio", "A tua piada merece público", "Um anúncio de teste ({kind}) do substituto local ({unit}).", "em ecrã inteiro", "vídeo com prémio", "Visitar o anunciante", "Fechar o anúncio", "Podes fechar dentro de {n} s", "Prémio dentro de {n} s", "Prémio recebido"},
    {"SP", "Anuncio", "Tu chiste merece público", "Un anuncio de prueba ({kind}) del sustituto local ({unit}).", "a pantalla completa", "vídeo con premio", "Visitar al anunciante", "Cerrar el anuncio", "Puedes cerrar en {n} s", "Premio en {n} s", "Premio obtenido"},
};
// clang-format on

// The words of the stage's language: its edition, its language ("RO_KZ" reads "RO"), else EN.
const AdWords& words_for(const std::string& edition) {
  const std::string language = edition.substr(0, edition.find('_'));
  for (const auto& w : kWords)
    if (edition == w.code) return w;
  for (const auto& w : kWords)
    if (language == w.code) return w;
  return kWords[0];
}

std::string filled(std::string text, const std::string& key, const std::string& value) {
  if (auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}
}  // namespace

StandInAdSdk::StandInAdSdk(Stage& stage, Scheduler& scheduler, AdSettings settings)
    : stage_(stage), scheduler_(scheduler), settings_(std::move(settings)), controls_(stage) {
  countdown_ = scheduler_.create_timer(1000, 0, [this] { tick(); });
}

StandInAdSdk::~StandInAdSdk() {
  scheduler_.destroy(countdown_);
}

void StandInAdSdk::init(const std::string& app_id, AdListener* listener) {
  app_id_ = app_id;
  listener_ = listener;
}

void StandInAdSdk::set_units(const std::string& interstitial_unit,
                             const std::string& rewarded_unit) {
  interstitial_unit_ = interstitial_unit;
  rewarded_unit_ = rewarded_unit;
}

void StandInAdSdk::load(AdKind kind) {
  int fail = fail_next_;
  fail_next_ = 0;
  scheduler_.after(settings_.load_delay_ms, [this, kind, fail] {
    if (fail != 0) {
      loaded_[kind] = false;
      if (listener_) listener_->on_ad_failed(kind, fail, fail == 3 ? "No fill." : "Request error.");
      return;
    }
    loaded_[kind] = true;
    if (listener_) listener_->on_ad_loaded(kind);
  });
}

bool StandInAdSdk::loaded(AdKind kind) const {
  auto it = loaded_.find(kind);
  return it != loaded_.end() && it->second;
}

bool StandInAdSdk::show(AdKind kind) {
  if (!loaded(kind) || open()) return false;
  loaded_[kind] = false;  // an advert shows once
  showing_ = kind;
  rewarded_ = false;
  remaining_ =
      kind == AdKind::Rewarded ? settings_.rewarded_seconds : settings_.interstitial_seconds;
  double w = stage_.width(), h = stage_.height();
  const std::string& unit = kind == AdKind::Rewarded ? rewarded_unit_ : interstitial_unit_;
  controls_.shape("ad_cover", 0, 0, w, h, 0x000000, 0.94);
  controls_.shape("ad_panel", 20, 90, w - 40, 260, kPanel, 1, 14);
  const AdWords& words = words_for(stage_.language());
  controls_.text("ad_label", 30, 100, 60, 18, words.label, kAccent, 12, true, Align::Left);
  controls_.text("ad_title", 30, 140, w - 60, 48, words.title, 0xFFFFFF, 20, true, Align::Center,
                 "display");
  controls_.text("ad_text", 40, 200, w - 80, 60,
                 filled(filled(words.body, "{kind}",
                               kind == AdKind::Rewarded ? words.rewarded : words.interstitial),
                        "{unit}", unit),
                 0xE5E5E5, 12);
  controls_.button("ad_visit", 60, 280, w - 120, 38, words.visit, kAccent, kPanel, 19);
  controls_.text("ad_countdown", 20, 40, w - 40, 24, "", 0xFFFFFF, 14, false, Align::Left);
  // A rewarded video may be closed at any time (forfeiting the reward); an interstitial only
  // once its countdown has run.
  auto& close = controls_.button("ad_close", w - 52, 34, 36, 36, "\u2715", 0x333333, 0xFFFFFF, 18);
  close.visible = kind == AdKind::Rewarded;
  close.accessible_name = words.close_name;
  tick();  // shows the first count at once
  scheduler_.reset(countdown_);
  scheduler_.start(countdown_);
  AdKind k = kind;
  scheduler_.after(0, [this, k] {
    if (listener_) listener_->on_ad_opened(k);
  });
  return true;
}

void StandInAdSdk::tick() {
  Control* text = stage_.find("ad_countdown");
  if (!text) return;
  if (remaining_ > 0) {
    const AdWords& words = words_for(stage_.language());
    text->text = filled(showing_ == AdKind::Rewarded ? words.reward_in : words.close_in, "{n}",
                        std::to_string(remaining_));
    --remaining_;
    return;
  }
  scheduler_.stop(countdown_);
  if (showing_ == AdKind::Rewarded && !rewarded_) {
    rewarded_ = true;
    text->text = words_for(stage_.language()).granted;
    if (listener_) listener_->on_reward(settings_.reward_type, settings_.reward_amount);
    // The video has played out: it closes itself, so what the reward started (the upload and
    // its cover) is not left under it. The close event follows the reward.
    close();
  } else if (showing_ == AdKind::Interstitial) {
    text->text = "";
    if (Control* close = stage_.find("ad_close")) close->visible = true;
  }
}

void StandInAdSdk::close() {
  scheduler_.stop(countdown_);
  controls_.clear();
  AdKind k = showing_;
  scheduler_.after(0, [this, k] {
    if (listener_) listener_->on_ad_closed(k);
  });
}

void StandInAdSdk::on_tap(const std::string& control) {
  if (control == "ad_close") {
    close();
  } else if (control == "ad_visit") {
    AdKind k = showing_;
    scheduler_.after(0, [this, k] {
      if (listener_) listener_->on_ad_left_app(k);
    });
  }
}

}  // namespace jr::platform
