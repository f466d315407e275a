/*
 * Checks that captions show the right words for the system language, both through the
 * textslanguages component and through LocalisedMessage on its own. A component test overrides the
 * language, builds an inactive caption, sets its flags and then activates the object, which is the
 * moment the text is written. Changing the language later has no effect until the object is
 * activated again. The message test needs no activation: it applies one message to a string, a
 * Text and a Text3D and expects the same result from all three.
 */
#include <array>
#include <string>

#include "engine/core/SystemServices.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "game/flow/LocalisedMessage.h"
#include "game/flow/textslanguages.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// The system language for one test; the environment's locale is back afterwards.
class LanguageScope {
 public:
  explicit LanguageScope(std::string_view code) { set(code); }
  // The destructor also runs when an ASSERT leaves the test early, so the override cannot leak
  // into the next test. It clears the override and does not bring back an earlier one, so scopes
  // must not be nested.
  ~LanguageScope() { SystemServices::clearLanguageOverride(); }
  void set(std::string_view code) { SystemServices::setLanguageOverride(code); }
};

// A caption object with its label component, inactive until a test switches it on.
struct Caption {
  // These refer to objects inside the test world, so a Caption must not be used after its world is
  // gone.
  GameObject& object;
  Text& text;
  textslanguages& labels;
};

// Builds the caption in the state it has just before activation: start text in place, label linked
// to it and flags set. The caller then switches the object on to make the label write.
Caption makeCaption(test::TestWorld& w, std::initializer_list<const char*> flags,
                    std::string initial = "") {
  GameObject& o = w.make("caption");
  // Switched off before the components are added. On an active object the label could run while
  // its link and flags were still unset.
  o.setActive(false);
  Text& text = o.addComponent<Text>();
  text.text = std::move(initial);
  auto& labels = o.addComponent<textslanguages>();
  labels.text1 = Ref<Text>(&text);
  // Flags are set by field name so that the tables can list them as strings; a name the component
  // does not have fails here and is printed.
  for (const char* f : flags) EXPECT_TRUE(test::TestWorld::setField(labels, f, true)) << f;
  return {o, text, labels};
}

struct LabelRow {
  // Must be the exact name of a bool field of the component, because makeCaption sets it by this
  // string.
  const char* flag;
  std::array<const char*, 8> texts;  // en fr it de es pt ru zh-Hans
};

// The column order has to agree with the column numbers in the device table below. Some rows
// cannot tell all languages apart, since "normal" is the same in English, German, Spanish and
// Portuguese, so the proof rests on the rows taken together.
const LabelRow kLabels[] = {
    {"ghost", {"ghost", "fantôme", "fantasma", "Geist", "fantasma", "fantasma", "призрак", "鬼"}},
    {"easy", {"easy", "facile", "facile", "einfach", "fácil", "fácil", "легко", "简单"}},
    {"normal", {"normal", "Ordinaire", "normale", "normal", "normal", "normal", "обычный", "正常"}},
    {"hard", {"hard", "difficile", "difficile", "schwer", "Difícil", "Difícil", "жесткий", "硬"}},
    {"extreme",
     {"extreme", "extrême", "estremo", "extrem", "extremo", "extremo", "экстремальный", "极端"}},
    {"play", {"play", "jouer", "giocare", "abspielen", "jugar", "jogar", "играть в", "玩"}},
    {"more",
     {"more games", "plus de jeux", "più giochi", "mehr Spiele", "más juegos", "mais jogos",
      "больше игр", "更多游戏"}},
    {"rate",
     {"rate game", "jeu de taux", "tasso di gioco", "rate Spiel", "califica el juego",
      "taxa de jogo", "оценить игру", "评分游戏"}},
    {"loading",
     {"loading", "chargement", "Caricamento in corso", "Wird geladen", "cargando", "Carregando",
      "погрузка", "装货"}},
    {"look",
     {"aim velocity", "vitesse de visée", "velocità di mira", "Zielgeschwindigkeit",
      "velocidad de puntería", "velocidade de mira", "скорость прицеливания", "瞄准速度"}},
    {"pause", {"pause", "pause", "pausa", "Pause", "pausa", "pausa", "Пауза", "暂停"}},
    {"continuetext",
     {"continue", "continuer", "continuare", "weiter", "Continuar", "continuar", "продолжать",
      "继续"}},
    {"back",
     {"back menu", "retour menu", "menu indietro", "Zurück-Menü", "volver menú", "menu de volta",
      "назад меню", "后菜单"}},
    {"retry",
     {"retry", "réessayer", "riprovare", "erneut versuchen", "reintentar", "tentar novamente",
      "Повторная попытка", "重试"}},
    {"caugh",
     {"I caught you!", "Je t'ai attrapé!", "Ti ho preso!", "Ich habe Dich gefangen!", "¡Te atrape!",
      "Eu peguei você!", "Я поймал тебя!", "我抓到你了！"}},
    {"textteacher",
     {"teacher", "professeur", "insegnante", "Lehrer", "profesor", "professor", "учитель", "老师"}},
    {"textselectskin",
     {"choose skin", "choisissez la peau", "scegli la pelle", "Haut wählen", "elige la piel",
      "escolha a pele", "выбрать скин", "选择皮肤"}},
    {"texttitle",
     {"welcome, your soccer ball is on the rooftop, try to catch it!",
      "bienvenue, votre ballon de football est sur le toit, essayez de l'attraper!",
      "benvenuto, il tuo pallone da calcio è sul tetto, prova a prenderlo!",
      "Willkommen, Ihr Fußball ist auf dem Dach, versuchen Sie es zu fangen!",
      "bienvenido, tu balón de fútbol está en la azotea, ¡intenta atraparlo!",
      "bem-vindo, sua bola de futebol está no telhado, tente pegá-la!",
      "добро пожаловать, ваш футбольный мяч на крыше, попробуйте поймать его!",
      "欢迎，您的足球在屋顶上，赶快赶上吧！"}},
};

// Crosses 14 locale codes with 18 labels, each pair in a world of its own. As an example, de_AT
// gives column 3, so the "ghost" label must read "Geist".
TEST(Textslanguages, EveryLabelInEveryLanguage) {
  // Locale codes as the system reports them; the column each should show.
  struct Device {
    const char* code;
    int column;
  };
  // The territory matters for Chinese alone: zh_CN and zh_Hans give column 7 while zh_TW, zh_HK
  // and zh_Hant fall back to English. Both Portuguese codes share column 5.
  const Device devices[] = {{"en_GB.UTF-8", 0},
                            {"fr_FR", 1},
                            {"it_IT", 2},
                            {"de_AT", 3},
                            {"es_MX", 4},
                            {"pt_BR", 5},
                            {"pt_PT", 5},
                            {"ru_RU", 6},
                            {"zh_CN", 7},
                            {"zh_Hans", 7},
                            // Outside the eight, and Chinese that is not the simplified script.
                            {"ja_JP", 0},
                            {"zh_TW", 0},
                            {"zh_HK", 0},
                            {"zh_Hant", 0}};
  LanguageScope language("en");
  for (const Device& d : devices) {
    language.set(d.code);
    for (const LabelRow& row : kLabels) {
      test::TestWorld w;
      // "before" is not a text of any row, so a label that wrote nothing would fail instead of
      // passing by luck.
      Caption c = makeCaption(w, {row.flag}, "before");
      c.object.setActive(true);
      EXPECT_EQ(c.text.text, row.texts[d.column]) << d.code << " " << row.flag;
    }
  }
}

// The component's own order decides, not the order in which flags are set: {"easy", "play"} and
// {"play", "easy"} both end as "abspielen". With no flag the start text stays.
TEST(Textslanguages, FlagsInCombinationLeaveTheLastInOrder) {
  LanguageScope language("de_DE");
  struct Case {
    std::initializer_list<const char*> flags;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "unchanged"},
      {{"easy", "play"}, "abspielen"},
      {{"play", "easy"}, "abspielen"},
      {{"ghost", "hard", "loading"}, "Wird geladen"},
      {{"texttitle", "textteacher", "ghost"},
       "Willkommen, Ihr Fußball ist auf dem Dach, versuchen Sie es zu fangen!"},
      {{"caugh", "back", "pause"}, "Ich habe Dich gefangen!"},
  };
  for (const Case& c : cases) {
    test::TestWorld w;
    Caption cap = makeCaption(w, c.flags, "unchanged");
    cap.object.setActive(true);
    EXPECT_EQ(cap.text.text, c.expected);
  }
}

TEST(Textslanguages, AReactivatedLabelFollowsTheLanguageOfThatMoment) {
  LanguageScope language("fr_FR");
  test::TestWorld w;
  Caption c = makeCaption(w, {"retry"});
  c.object.setActive(true);
  EXPECT_EQ(c.text.text, "réessayer");
  language.set("ru_RU");
  // A frame passes with the new language in force, so a label that refreshed itself every frame
  // would be caught by the next check.
  w.frame();
  EXPECT_EQ(c.text.text, "réessayer");  // only activation applies it
  c.object.setActive(false);
  c.object.setActive(true);
  EXPECT_EQ(c.text.text, "Повторная попытка");
  // An unsupported language must write the English text over the Russian one, not leave the old
  // words standing.
  language.set("ja_JP");
  c.object.setActive(false);
  c.object.setActive(true);
  EXPECT_EQ(c.text.text, "retry");
}

// Built by hand because makeCaption would set the link. The flag is on, so there is a text to
// write but nowhere to put it, and the warning has to name the component, the object and the
// field.
TEST(Textslanguages, MissingTextLinkIsReportedNotFollowed) {
  LanguageScope language("en");
  test::TestWorld w;
  GameObject& o = w.make("caption");
  o.addComponent<textslanguages>().play = true;
  w.frame();
  EXPECT_TRUE(Log::contains("textslanguages on caption: text1 is not set", LogLevel::Warning));
}

// The plain rule is the text of the matching language, or English when none matches. The first
// deviation leaves a language out, which then gets English too; the second writes only on a match
// and otherwise leaves the target as it was.
TEST(LocalisedMessage, TheRuleAndItsTwoDeviationsOnEveryTarget) {
  const LocalisedMessage full("door", "porte", "porta", "Tür", "puerta", "porta", "дверь", "门");
  // French and Chinese left out of the chain.
  const LocalisedMessage gaps(LocalisedMessage::Texts{"door", std::nullopt, "porta", "Tür",
                                                      "puerta", "porta", "дверь", std::nullopt});
  // Derives a second message and leaves "gaps" as it is, since the table still expects the English
  // fallback from "gaps".
  const LocalisedMessage matchedOnly = gaps.onlyWhenMatched();
  struct Case {
    const char* code;
    const LocalisedMessage* message;
    const char* expected;  // from a target that held "old"
  };
  // French shows the difference: "gaps" turns fr_CA into "door", while "matchedOnly" leaves "old"
  // for fr_FR. English counts as a match, so en_US still writes "door" under "matchedOnly".
  const Case cases[] = {
      {"de_CH", &full, "Tür"},
      {"ja_JP", &full, "door"},
      {"zh_CN", &full, "门"},
      {"fr_CA", &gaps, "door"},
      {"zh_CN", &gaps, "door"},
      {"ru_UA", &gaps, "дверь"},
      {"fr_FR", &matchedOnly, "old"},
      {"ja_JP", &matchedOnly, "old"},
      {"es_ES", &matchedOnly, "puerta"},
      {"en_US", &matchedOnly, "door"},
  };
  LanguageScope language("en");
  test::TestWorld w;
  GameObject& o = w.make("sign");
  Text& ui = o.addComponent<Text>();
  Text3D& world3d = w.make("sign3d").addComponent<Text3D>();
  for (const Case& c : cases) {
    language.set(c.code);
    // All three targets are reset for each row; otherwise an "old" result could not be told from a
    // text left by the row before.
    std::string s = "old";
    ui.text = "old";
    world3d.text = "old";
    c.message->apply(s);
    c.message->apply(ui);
    c.message->apply(world3d);
    EXPECT_EQ(s, c.expected) << c.code;
    EXPECT_EQ(ui.text, c.expected) << c.code;
    EXPECT_EQ(world3d.text, c.expected) << c.code;
  }
}

}  // namespace
}  // namespace ah
