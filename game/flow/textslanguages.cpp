/*
 * Writes captions from a fixed table to a UI text. Each row of the table ties one of the
 * component's flags to a message in eight languages, and apply walks the rows and writes those
 * whose flag is set on this instance. It runs on each enable and can be called again from outside
 * once the language has changed.
 */
#include "game/flow/textslanguages.h"

#include "engine/core/Log.h"

namespace ah {

AH_REFLECT(textslanguages) {
  t.field(AH_FIELD(text1));
  t.field(AH_FIELD(textteacher));
  t.field(AH_FIELD(textselectskin));
  t.field(AH_FIELD(texttitle));
  t.field(AH_FIELD(caugh));
  t.field(AH_FIELD(retry));
  t.field(AH_FIELD(back));
  t.field(AH_FIELD(continuetext));
  t.field(AH_FIELD(pause));
  t.field(AH_FIELD(look));
  t.field(AH_FIELD(ghost));
  t.field(AH_FIELD(easy));
  t.field(AH_FIELD(normal));
  t.field(AH_FIELD(hard));
  t.field(AH_FIELD(extreme));
  t.field(AH_FIELD(play));
  t.field(AH_FIELD(more));
  t.field(AH_FIELD(rate));
  t.field(AH_FIELD(loading));
}

// The table is built on the first call and shared by all instances, so the returned reference
// stays valid. Rows hold pointers to members, not flag values, which is what lets one table serve
// every component. A new label needs a flag, a row here and a larger array size in both
// declarations.
const std::array<textslanguages::Label, 18>& textslanguages::labels() {
  using T = textslanguages;
  // The strings of a row go by position, in the order English, French, Italian, German, Spanish,
  // Portuguese, Russian, Chinese; a swapped pair would compile and show the wrong language.
  static const std::array<Label, 18> table = {{
      {&T::ghost,
       "ghost",
       {"ghost", "fantôme", "fantasma", "Geist", "fantasma", "fantasma", "призрак", "鬼"}},
      {&T::easy,
       "easy",
       {"easy", "facile", "facile", "einfach", "fácil", "fácil", "легко", "简单"}},
      {&T::normal,
       "normal",
       {"normal", "Ordinaire", "normale", "normal", "normal", "normal", "обычный", "正常"}},
      {&T::hard,
       "hard",
       {"hard", "difficile", "difficile", "schwer", "Difícil", "Difícil", "жесткий", "硬"}},
      {&T::extreme,
       "extreme",
       {"extreme", "extrême", "estremo", "extrem", "extremo", "extremo", "экстремальный", "极端"}},
      {&T::play,
       "play",
       {"play", "jouer", "giocare", "abspielen", "jugar", "jogar", "играть в", "玩"}},
      {&T::more,
       "more",
       {"more games", "plus de jeux", "più giochi", "mehr Spiele", "más juegos", "mais jogos",
        "больше игр", "更多游戏"}},
      {&T::rate,
       "rate",
       {"rate game", "jeu de taux", "tasso di gioco", "rate Spiel", "califica el juego",
        "taxa de jogo", "оценить игру", "评分游戏"}},
      {&T::loading,
       "loading",
       {"loading", "chargement", "Caricamento in corso", "Wird geladen", "cargando", "Carregando",
        "погрузка", "装货"}},
      {&T::look,
       "look",
       {"aim velocity", "vitesse de visée", "velocità di mira", "Zielgeschwindigkeit",
        "velocidad de puntería", "velocidade de mira", "скорость прицеливания", "瞄准速度"}},
      {&T::pause, "pause", {"pause", "pause", "pausa", "Pause", "pausa", "pausa", "Пауза", "暂停"}},
      {&T::continuetext,
       "continuetext",
       {"continue", "continuer", "continuare", "weiter", "Continuar", "continuar", "продолжать",
        "继续"}},
      {&T::back,
       "back",
       {"back menu", "retour menu", "menu indietro", "Zurück-Menü", "volver menú", "menu de volta",
        "назад меню", "后菜单"}},
      {&T::retry,
       "retry",
       {"retry", "réessayer", "riprovare", "erneut versuchen", "reintentar", "tentar novamente",
        "Повторная попытка", "重试"}},
      {&T::caugh,
       "caugh",
       {"I caught you!", "Je t'ai attrapé!", "Ti ho preso!", "Ich habe Dich gefangen!",
        "¡Te atrape!", "Eu peguei você!", "Я поймал тебя!", "我抓到你了！"}},
      {&T::textteacher,
       "textteacher",
       {"teacher", "professeur", "insegnante", "Lehrer", "profesor", "professor", "учитель",
        "老师"}},
      {&T::textselectskin,
       "textselectskin",
       {"choose skin", "choisissez la peau", "scegli la pelle", "Haut wählen", "elige la piel",
        "escolha a pele", "выбрать скин", "选择皮肤"}},
      {&T::texttitle,
       "texttitle",
       {"welcome, your soccer ball is on the rooftop, try to catch it!",
        "bienvenue, votre ballon de football est sur le toit, essayez de l'attraper!",
        "benvenuto, il tuo pallone da calcio è sul tetto, prova a prenderlo!",
        "Willkommen, Ihr Fußball ist auf dem Dach, versuchen Sie es zu fangen!",
        "bienvenido, tu balón de fútbol está en la azotea, ¡intenta atraparlo!",
        "bem-vindo, sua bola de futebol está no telhado, tente pegá-la!",
        "добро пожаловать, ваш футбольный мяч на крыше, попробуйте поймать его!",
        "欢迎，您的足球在屋顶上，赶快赶上吧！"}},
  }};
  return table;
}

void textslanguages::onEnable() {
  apply();
}

void textslanguages::apply() {
  // Leaves before the loop, which dereferences text1.
  if (!text1) {
    Log::warningf("textslanguages on {}: text1 is not set", gameObject().path());
    return;
  }
  // Table order counts, not the order in which the flags are declared: textteacher is declared
  // ahead of ghost, yet with both set "ghost" is written first and "teacher" replaces it.
  for (const Label& label : labels()) {
    // With no flag set, the text keeps whatever it showed before.
    if (this->*label.flag) label.message.apply(*text1);
  }
}

}  // namespace ah
