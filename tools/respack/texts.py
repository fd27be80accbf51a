"""The game's texts, by string id, in the three sample languages.

Strings are numbered across the text chunks: ids 0 and 1 are the header strings (held in "hdr",
fetched through the header), every other id lives in chunk 1, the only chunk the game loads.
Id 2 is the empty "no text". An id that no screen uses stays empty but still counts.

Each entry is (English, French, Russian). English is plain ASCII (one-byte text); French must
fit the Latin-1 code page; Russian is two-byte text. A backslash followed by a digit is a
placeholder that the game fills (`\\0` the first piece, `\\1` the second); "|" forces a line
break where the game wraps the text.
"""

# Number of strings, header strings included: the highest id any screen uses is 543.
TOTAL = 544
# Header strings (chunk 0).
HEADER_COUNT = 2

# (name, encoding) per language: 1 one-byte ASCII, 2 the Latin-1 code page, 0 two-byte.
LANGUAGES = (("en", 1), ("fr", 2), ("ru", 0))

TEXTS = {
    # Header strings: the language's own name, and the wait text shown before chunk 1 loads.
    0: ("English", "Français", "Русский"),
    1: ("Loading...", "Chargement...", "Загрузка..."),
    2: ("", "", ""),  # "no text" wherever a widget takes a text id
    7: ("Restart", "Recommencer", "Заново"),  # pause menu item: restart the race
    9: ("Restart this race? Its progress will be lost.", "Recommencer cette course ? Sa progression sera perdue.", "Начать гонку заново? Её прогресс будет потерян."),  # race confirm: restart
    10: ("Quit", "Quitter", "Выйти"),  # pause menu item: leave the race
    11: ("Quit this race and return to the menu?", "Quitter cette course et revenir au menu ?", "Выйти из гонки и вернуться в меню?"),  # race confirm: quit
    14: ("Style Points", "Points de style", "Очки стиля"),  # title strip of the post-race style-points page
    19: ("Distance", "Distance", "Дистанция"),  # event info label: race distance
    20: ("Quick Race", "Course rapide", "Быстрая гонка"),  # main menu item; quick race title
    24: ("Options", "Options", "Настройки"),  # main and pause menu item; options title
    26: ("About", "À propos", "Об игре"),  # options item; about pages title
    27: ("Help", "Aide", "Помощь"),  # main and pause menu item; help title
    28: ("There is not enough free storage to save your progress. Free some space, then start the game again.", "Il n'y a pas assez d'espace libre pour sauvegarder. Libérez de l'espace, puis relancez le jeu.", "Недостаточно свободного места для сохранения. Освободите место и запустите игру снова."),  # storage error message box
    30: ("Garage", "Garage", "Гараж"),  # main menu item; garage title; quick-race garage item
    31: ("My Cars", "Mes voitures", "Мои машины"),  # garage item and title: choose the active car
    32: ("Tuner Shop", "Atelier", "Тюнинг"),  # garage item: tuner shop
    33: ("Career", "Carrière", "Карьера"),  # main menu item: the career map
    34: ("VOSKET|Version \\0||Street racing on a tablet: tilt to steer, touch to brake, swipe for nitro.||Thanks for playing!", "VOSKET|Version \\0||Course de rue sur tablette : inclinez pour tourner, touchez pour freiner, glissez pour le nitro.||Merci d'avoir joué !", "VOSKET|Версия \\0||Уличные гонки на планшете: наклон для руля, касание для тормоза, свайп для нитро.||Спасибо за игру!"),  # about text; the placeholder gets the version text
    35: ("Reward", "Récompense", "Награда"),  # event info prize label; style-points page bonus line
    36: ("Laps", "Tours", "Круги"),  # event and track info label
    37: ("Career Map", "Carte de carrière", "Карта карьеры"),  # career map heading
    41: ("Tutorial", "Tutoriel", "Обучение"),  # name of event type 9; title of the tutorial event
    43: ("Some game files are missing or damaged. Please reinstall the game.", "Des fichiers du jeu manquent ou sont abîmés. Réinstallez le jeu.", "Файлы игры отсутствуют или повреждены. Переустановите игру."),  # start-up notice: resources error
    44: ("Enjoying VOSKET? Tell your friends!", "VOSKET vous plaît ? Parlez-en à vos amis !", "Нравится VOSKET? Расскажите друзьям!"),  # start-up notice: call to action
    45: ("Quit VOSKET?", "Quitter VOSKET ?", "Выйти из VOSKET?"),  # main menu confirm: quit the game
    46: ("Start a new career? All your progress will be lost.", "Commencer une nouvelle carrière ? Toute votre progression sera perdue.", "Начать новую карьеру? Весь прогресс будет потерян."),  # confirm: new career
    # 48 to 85: car descriptions and makes; filled in below.
    87: ("Sound", "Son", "Звук"),  # options item and title of the volume sliders screen
    89: ("Car Markers", "Repères", "Метки машин"),  # options toggle: markers over opponent cars
    90: ("Tutorial", "Tutoriel", "Обучение"),  # options item: play the tutorial
    91: ("Play the tutorial race?", "Jouer la course d'entraînement ?", "Пройти обучающую гонку?"),  # confirm: play tutorial
    92: ("On", "Oui", "Вкл"),  # toggle state word
    93: ("Off", "Non", "Выкл"),  # toggle state word
    99: ("Best lap", "Meilleur tour", "Лучший круг"),  # best lap label (event info, results)
    100: ("Best race", "Meilleure course", "Лучшая гонка"),  # best race time label
    101: ("Top speed", "Vitesse max", "Макс. скорость"),  # loading statistics label
    102: ("Best score", "Meilleur score", "Лучший счёт"),  # loading statistics label
    103: ("Best bounty", "Meilleure prime", "Лучшая награда"),  # event info label: record as money
    104: ("Best time", "Meilleur temps", "Лучшее время"),  # event info label: best race time
    105: ("--", "--", "--"),  # shown where there is no record
    106: (":", ":", ":"),  # separator of hours, minutes and seconds
    107: (":", " :", ":"),  # separator between a label and its value
    108: (".", ",", ","),  # decimal separator of distances
    110: ("Page", "Page", "Стр."),  # page counter
    111: ("/", "/", "/"),  # "of" between a number and its count
    113: ("Try this race again?", "Retenter cette course ?", "Попробовать ещё раз?"),  # race confirm: retry
    114: ("Lap", "Tour", "Круг"),  # HUD laps label; knock-out message header
    115: ("Pos", "Pos", "Поз"),  # HUD position label; drift progress label
    116: ("Target", "Objectif", "Цель"),  # target score label
    118: ("Total", "Total", "Итого"),  # style-points page: total line
    119: ("Bonus", "Bonus", "Бонус"),  # header of HUD messages
    120: ("Style!", "Style !", "Стиль!"),  # header of style-point messages and page
    121: ("Score", "Score", "Счёт"),  # drift score label; style-points page heading
    123: ("Drift score", "Score de drift", "Очки дрифта"),  # drift score display and label
    124: ("Cash", "Argent", "Деньги"),  # cash label
    128: ("Event", "Épreuve", "Заезд"),  # event header and quick race row label
    129: ("Select Car", "Choisir la voiture", "Выбор машины"),  # car choice title
    130: ("Price", "Prix", "Цена"),  # price and cost label
    125: ("Tuner Shop", "Atelier", "Тюнинг"),  # tuner shop title
    132: ("Buy Car", "Acheter", "Купить"),  # garage item: buy a car
    # 136 to 214: tuner shop catalogue; filled in below.
    215: ("Hue", "Teinte", "Оттенок"),  # paint job slider
    216: ("Saturation", "Saturation", "Насыщенность"),  # paint job slider
    217: ("Brightness", "Luminosité", "Яркость"),  # paint job slider
    220: ("Race Results", "Résultats", "Результаты"),  # post-race header
    # 225 to 227: sector names; filled in below.
    228: ("Mission Complete", "Mission accomplie", "Задание выполнено"),  # result title: cop takeout or hot car won
    229: ("Busted!", "Arrêté !", "Задержан!"),  # result title: caught by the police
    230: ("Cop wrecked", "Flic détruit", "Коп разбит"),  # HUD message: a police car wrecked
    231: ("Cops wrecked", "Flics détruits", "Разбито полиции"),  # HUD message text in cop takeout
    232: ("Drive safely: never play while driving a real car.", "Prudence : ne jouez jamais en conduisant une vraie voiture.", "Осторожно: никогда не играйте за рулём настоящей машины."),  # start-up notice
    233: ("New Career", "Nouvelle carrière", "Новая карьера"),  # options item
    240: ("Cops wrecked", "Flics détruits", "Разбито полиции"),  # results row
    242: ("Prize money", "Gains", "Призовые"),  # results row; style-points page
    243: ("Position", "Position", "Место"),  # results row
    244: ("Race time", "Temps de course", "Время гонки"),  # results row
    245: ("Laps completed", "Tours effectués", "Пройдено кругов"),  # results row
    246: ("Time left", "Temps restant", "Осталось времени"),  # results label named with 242 to 248; no row shows it
    247: ("Bounty", "Prime", "Награда"),  # results row: bounty score
    248: ("Hits", "Touches", "Попадания"),  # results row: bounty hits
    256: ("Drift score", "Score de drift", "Очки дрифта"),  # results row
    # Event type names.
    258: ("Circuit", "Circuit", "Кольцо"),  # type 0
    259: ("Sprint", "Sprint", "Спринт"),  # type 1
    260: ("Cop Takeout", "Chasse aux flics", "Охота на полицию"),  # type 3
    261: ("Bounty", "Prime", "Охота за наградой"),  # type 6
    262: ("Highway Battle", "Duel autoroute", "Битва на трассе"),  # type 7
    263: ("Hot Car", "Voiture volée", "Угон"),  # type 5
    264: ("Knockout", "Élimination", "Выбывание"),  # type 2
    265: ("Chasedown", "Poursuite", "Погоня"),  # type 4
    266: ("You Win!", "Victoire !", "Победа!"),  # result title: won
    267: ("You Lose", "Défaite", "Поражение"),  # result title: lost
    268: ("Buy this for the price shown?", "Acheter au prix indiqué ?", "Купить по указанной цене?"),  # confirm: any purchase
    300: ("Top speed", "Vitesse", "Скорость"),  # car stats row
    301: ("Acceleration", "Accélération", "Разгон"),  # car stats row
    302: ("Nitro", "Nitro", "Нитро"),  # car stats row
    303: ("Handling", "Tenue de route", "Управляемость"),  # car stats row
    # 310 to 358, 408, 420, 421: story messages; filled in below.
    # Style-point kinds.
    359: ("Drift", "Drift", "Дрифт"),  # kind 1
    360: ("Near miss", "Frôlement", "На волоске"),  # kind 4
    361: ("Payback", "Revanche", "Расплата"),  # kind 5: near miss with the last car touched
    362: ("No brakes", "Sans freins", "Без тормозов"),  # kind 7: lap without braking
    363: ("Slipstream", "Aspiration", "Слипстрим"),  # kind 6
    365: ("Clean lap", "Tour propre", "Чистый круг"),  # kind 0
    366: ("Lap leader", "En tête", "Лидер круга"),  # kind 3
    367: ("Fast lap", "Tour rapide", "Быстрый круг"),  # kind 2
    369: ("Total style", "Style total", "Всего стиля"),  # style-points page total
    370: ("racers left", "pilotes restants", "в гонке"),  # HUD message after the count of racers left in a knock-out
    371: ("$\\0", "\\0 $", "\\0 $"),  # money; the placeholder gets the grouped digits
    372: (",", ".", " "),  # thousands separator
    373: ("Target", "Objectif", "Цель"),  # bounty target label
    377: ("Fully upgraded", "Amélioration maximale", "Улучшено полностью"),  # tuner shop: no more levels
    381: ("You do not have enough cash.", "Vous n'avez pas assez d'argent.", "Недостаточно денег."),  # decline window
    # 384 to 407, 480 to 484: event titles; filled in below.
    # Tutorial steps (also loading tips).
    409: ("Welcome! Your car accelerates by itself: you steer, brake and boost. Your nitro gauge is full.", "Bienvenue ! Votre voiture accélère seule : vous dirigez, freinez et boostez. Votre jauge de nitro est pleine.", "Добро пожаловать! Машина разгоняется сама: вы рулите, тормозите и ускоряетесь. Шкала нитро полна."),
    410: ("Touch and hold the screen to brake.", "Touchez l'écran et maintenez pour freiner.", "Коснитесь экрана и удерживайте, чтобы тормозить."),
    411: ("Tilt the tablet left and right to steer.", "Inclinez la tablette à gauche et à droite pour tourner.", "Наклоняйте планшет влево и вправо, чтобы рулить."),
    412: ("Traffic ahead! Weave between the cars without touching them.", "Circulation ! Faufilez-vous entre les voitures sans les toucher.", "Впереди машины! Объезжайте их, не задевая."),
    413: ("Swipe down on the screen to start Chronoslip and slow time.", "Glissez vers le bas sur l'écran pour lancer le Chronoslip et ralentir le temps.", "Проведите по экрану вниз, чтобы включить хронослип и замедлить время."),
    414: ("Chronoslip lasts while its gauge holds. Tap the screen to end it sooner.", "Le Chronoslip dure tant que sa jauge tient. Touchez l'écran pour l'arrêter plus tôt.", "Хронослип длится, пока есть шкала. Коснитесь экрана, чтобы выключить его раньше."),
    415: ("In a corner, tilt the tablet hard to drift. Tilt to keep the needle between the marks.", "Dans un virage, inclinez fort la tablette pour drifter. Inclinez pour garder l'aiguille entre les repères.", "В повороте резко наклоните планшет для дрифта. Наклоном держите стрелку между отметками."),
    417: ("Drive right behind your rival to catch his slipstream.", "Roulez juste derrière votre rival pour profiter de son aspiration.", "Держитесь прямо за соперником, чтобы попасть в его поток."),
    418: ("Swipe up to fire the nitro.", "Glissez vers le haut pour lancer le nitro.", "Проведите вверх, чтобы включить нитро."),
    419: ("Well done! You are ready for the streets.", "Bravo ! Vous êtes prêt pour la rue.", "Отлично! Вы готовы к улицам."),
    422: ("STEERING|Tilt the tablet to steer. Your car accelerates by itself.||BRAKE|Touch and hold the screen to brake.||NITRO|Swipe up to fire the nitro. A completed drift fills its gauge.||CHRONOSLIP|Swipe down to slow time while its gauge lasts. Tap the screen to end it.||DRIFT|In a corner, tilt the tablet hard to drift,|then tilt to keep the needle between the marks.||SLIPSTREAM|Drive right behind a rival to ride its slipstream.||STYLE|Drifts, near misses, slipstreams and clean laps earn style points and cash.||PAUSE|Swipe down with two fingers to pause.", "DIRECTION|Inclinez la tablette pour tourner. Votre voiture accélère seule.||FREIN|Touchez l'écran et maintenez pour freiner.||NITRO|Glissez vers le haut pour lancer le nitro. Un drift réussi remplit sa jauge.||CHRONOSLIP|Glissez vers le bas pour ralentir le temps tant que sa jauge dure. Touchez l'écran pour l'arrêter.||DRIFT|Dans un virage, inclinez fort la tablette pour drifter,|puis inclinez pour garder l'aiguille entre les repères.||ASPIRATION|Roulez juste derrière un rival pour profiter de son aspiration.||STYLE|Drifts, frôlements, aspirations et tours propres rapportent points de style et argent.||PAUSE|Glissez vers le bas avec deux doigts pour la pause.", "РУЛЬ|Наклоняйте планшет, чтобы рулить. Машина разгоняется сама.||ТОРМОЗ|Коснитесь экрана и удерживайте, чтобы тормозить.||НИТРО|Проведите вверх, чтобы включить нитро. Завершённый дрифт заполняет шкалу.||ХРОНОСЛИП|Проведите вниз, чтобы замедлить время. Коснитесь экрана, чтобы выключить.||ДРИФТ|В повороте резко наклоните планшет для дрифта,|затем наклоном держите стрелку между отметками.||ПОТОК|Держитесь прямо за соперником, чтобы ехать в его потоке.||СТИЛЬ|Дрифт, опасные обгоны, потоки и чистые круги дают очки стиля и деньги.||ПАУЗА|Проведите вниз двумя пальцами для паузы."),  # help pages: each page of the help window (22 lines on the 1024 x 600 screen) ends with a whole section
    425: ("Your last race was not finished. Race it again?", "Votre dernière course n'est pas terminée. La recommencer ?", "Прошлая гонка не закончена. Пройти её снова?"),  # confirm: resume race prompt
    430: ("Choose an upgrade", "Choisissez une amélioration", "Выберите улучшение"),  # tuner shop group page: subtitle
    431: ("Cops to wreck", "Flics à détruire", "Разбить полиции"),  # event info label: target count
    432: ("No racing without a ride. Pick a car from the lot: your cash covers the first one.", "Pas de course sans voiture. Choisis-en une sur le parking : ton argent suffit pour la première.", "Без машины не погоняешь. Выбери машину на стоянке: на первую денег хватит."),  # story: the first car's purchase opens
    433: ("Unlocked!", "Débloqué !", "Открыто!"),  # unlock prompt
    434: ("A new car is waiting for you in the shop.", "Une nouvelle voiture vous attend au magasin.", "В магазине вас ждёт новая машина."),  # one car unlocked
    435: ("New cars are waiting for you in the shop.", "De nouvelles voitures vous attendent au magasin.", "В магазине вас ждут новые машины."),  # several cars unlocked
    436: ("Sell Car", "Vendre", "Продать"),  # garage item and title: sell a car
    437: ("Sell this car for the price shown?", "Vendre cette voiture au prix indiqué ?", "Продать машину по указанной цене?"),  # confirm: sell car
    438: ("This part is locked. Win more events to unlock it.", "Cette pièce est verrouillée. Gagnez des épreuves pour la débloquer.", "Деталь закрыта. Побеждайте в заездах, чтобы открыть её."),  # decline: locked upgrade
    # Loading tips shown with the free camera's pictures (443-445) and the pause picture (446).
    443: ("In the garage, touch your car with two fingers to look around it freely.", "Au garage, touchez votre voiture avec deux doigts pour la regarder librement.", "В гараже коснитесь машины двумя пальцами, чтобы свободно осмотреть её."),
    444: ("In free look, drag a finger to turn around the car and tilt the view.", "En vue libre, faites glisser un doigt pour tourner autour de la voiture et incliner la vue.", "В свободном обзоре ведите пальцем, чтобы обойти машину и наклонить вид."),
    445: ("Spread two fingers to come closer to the car, pinch them to step back.", "Écartez deux doigts pour vous approcher de la voiture, pincez-les pour reculer.", "Разведите два пальца, чтобы приблизиться к машине, сведите их, чтобы отдалиться."),
    446: ("Swipe down with two fingers to pause the race.", "Glissez deux doigts vers le bas pour mettre la course en pause.", "Проведите двумя пальцами вниз, чтобы поставить гонку на паузу."),
    454: ("Effects", "Effets", "Эффекты"),  # volume slider: sound effects
    455: ("Music", "Musique", "Музыка"),  # volume slider: music
    # Loading hints, one per event type before its first race.
    457: ("CIRCUIT: race several laps of a closed track. Finish first to win.", "CIRCUIT : plusieurs tours d'un circuit fermé. Finissez premier.", "КОЛЬЦО: несколько кругов по трассе. Финишируйте первым."),  # type 0
    458: ("SPRINT: one run from start to finish. Finish first to win.", "SPRINT : une seule course du départ à l'arrivée. Finissez premier.", "СПРИНТ: один заезд от старта до финиша. Финишируйте первым."),  # type 1
    459: ("LAP KNOCK-OUT: the last car of every lap is out. Stay ahead.", "ÉLIMINATION : le dernier de chaque tour est éliminé. Restez devant.", "НА ВЫБЫВАНИЕ: последний на каждом круге выбывает. Держитесь впереди."),  # type 2
    460: ("COP TAKEOUT: wreck the police cars before time runs out.", "CHASSE AUX FLICS : détruisez les voitures de police avant la fin du temps.", "ОХОТА НА ПОЛИЦИЮ: разбейте полицию, пока есть время."),  # type 3
    461: ("CHASEDOWN: catch the target and wreck it.", "POURSUITE : rattrapez la cible et détruisez-la.", "ПОГОНЯ: догоните цель и разбейте её."),  # type 4
    462: ("BOUNTY: hit traffic to collect the bounty before time runs out.", "PRIME : percutez la circulation pour gagner la prime à temps.", "ОХОТА ЗА НАГРАДОЙ: сбивайте машины, чтобы собрать награду."),  # type 6
    463: ("HOT CAR: deliver the stolen car without wrecking it or getting caught.", "VOITURE VOLÉE : livrez la voiture sans l'abîmer ni vous faire prendre.", "УГОН: доставьте машину целой и не попадитесь полиции."),  # type 5
    464: ("HIGHWAY BATTLE: beat your rival on the open highway.", "DUEL AUTOROUTE : battez votre rival sur l'autoroute.", "БИТВА НА ТРАССЕ: обгоните соперника на шоссе."),  # type 7
    465: ("Miles", "Miles", "Мили"),  # options toggle: distances in miles, else kilometres
    466: ("Miles", "Kilomètres", "km"),  # default distance unit: kilometres when it starts with k
    467: ("mi", "mi", "миль"),  # distance unit: miles
    468: ("km", "km", "км"),  # distance unit: kilometres
    469: ("mph", "mph", "миль/ч"),  # speed unit: miles
    470: ("km/h", "km/h", "км/ч"),  # speed unit: kilometres
    472: ("Free", "Gratuit", "Бесплатно"),  # cost of a free item
    475: ("A new sector of the city is open!", "Un nouveau quartier de la ville est ouvert !", "Открыт новый район города!"),  # sector unlocked window
    476: ("Remove Body Kit", "Retirer le kit", "Снять обвес"),  # visual item while a body kit is fitted
    477: ("Drift", "Drift", "Дрифт"),  # event type 8 name; bonus events item and sector
    478: ("You own the streets now. But there is always another race...", "La rue est à vous. Mais il y a toujours une autre course...", "Теперь улицы ваши. Но всегда будет новая гонка..."),  # story: career complete
    479: ("The drift crews want a word. Check the bonus events.", "Les équipes de drift veulent vous voir. Regardez les épreuves bonus.", "Дрифтеры хотят поговорить. Загляните в бонусные заезды."),  # story: bonus events open
    485: ("Sell the body kit for half its price?", "Vendre le kit pour la moitié de son prix ?", "Продать обвес за полцены?"),  # confirm: sell body kit
    486: ("Sell", "Vendre", "Продать"),  # body kit sale text
    487: ("Takedown!", "Neutralisé !", "Сбит!"),  # HUD message outside cop takeout, under header 230
    488: (".", ",", ","),  # decimal separator of times
    489: ("Trade in your car to afford this one?", "Échanger votre voiture pour payer celle-ci ?", "Сдать свою машину в счёт этой?"),  # confirm: trade in
    490: ("Records", "Records", "Рекорды"),  # leaderboard title
    491: ("Event", "Épreuve", "Заезд"),  # leaderboard heading
    492: ("Type", "Type", "Тип"),  # leaderboard heading
    493: ("Record", "Record", "Рекорд"),  # leaderboard heading
    495: ("Earn \\0 more style points to unlock this car.", "Gagnez encore \\0 points de style pour débloquer cette voiture.", "Наберите ещё \\0 очков стиля, чтобы открыть машину."),  # locked car: style points still needed
    496: ("Win \\0 in \\1 to unlock this car.", "Gagnez \\0 dans \\1 pour débloquer cette voiture.", "Выиграйте «\\0» в районе «\\1», чтобы открыть машину."),  # locked car: event title, sector name
    497: ("Career complete! Every sector of the city is yours.", "Carrière terminée ! Tous les quartiers sont à vous.", "Карьера пройдена! Все районы города ваши."),  # career complete panel
    498: ("Hot Car Wrecked", "Voiture détruite", "Машина разбита"),  # result title: hot car lost on health (one line in the title strip)
    499: ("Main Menu", "Menu principal", "Главное меню"),  # tuner shop item: back to the main menu
    500: ("Style", "Style", "Стиль"),  # leaderboard heading
    501: ("New Record!", "Nouveau record !", "Новый рекорд!"),  # new record page header
    502: ("Track record beaten", "Record de piste battu", "Рекорд трассы побит"),  # record title
    503: ("Style record beaten", "Record de style battu", "Рекорд стиля побит"),  # record title
    504: ("Track and style records beaten", "Records de piste et de style battus", "Рекорды трассы и стиля побиты"),  # record title
    505: ("Old record", "Ancien record", "Старый рекорд"),  # record row
    506: ("New record", "Nouveau record", "Новый рекорд"),  # record row
    507: ("Old best style", "Ancien style", "Старый стиль"),  # record row
    508: ("New best style", "Nouveau style", "Новый стиль"),  # record row
    509: ("Licence Agreement", "Contrat de licence", "Лицензия"),  # about menu button: the licence agreement page
    510: ("Privacy Policy", "Confidentialité", "Конфиденциальность"),  # about menu button: the privacy page
    511: ("Terms of Use", "Conditions d'utilisation", "Условия"),  # about menu button: the terms page
    517: ("Choose a track", "Choix du circuit", "Выбор трассы"),  # quick race track page subtitle
    519: ("Quick Race Garage", "Garage course rapide", "Гараж быстрой гонки"),  # quick race garage title
    520: ("Difficulty", "Difficulté", "Сложность"),  # quick race row label
    521: ("Random", "Au hasard", "Случайно"),  # quick race button: random event
    522: ("Easy", "Facile", "Легко"),  # difficulty
    523: ("Medium", "Moyen", "Средне"),  # difficulty
    524: ("Hard", "Difficile", "Сложно"),  # difficulty
    525: ("Quick Race Cars", "Voitures course rapide", "Машины быстрой гонки"),  # garage item and title
    527: ("Car", "Voiture", "Машина"),  # quick race row label
    528: ("Tracks", "Circuits", "Трассы"),  # quick race button: track page
    529: ("Too few audio channels are free. Close other apps that play sound; the game goes on once enough are free.", "Trop peu de canaux audio sont libres. Fermez les applications qui jouent du son ; le jeu reprend dès qu'il y en a assez.", "Свободно слишком мало аудиоканалов. Закройте приложения со звуком; игра продолжится, когда их станет достаточно."),  # popup: not enough free sound channels
    531: ("LANGUAGE_EN", "LANGUAGE_FR", "LANGUAGE_RU"),  # key of the loaded language
}

# Prompts offering to switch to the system's language, by language key (ids 532 to 543).
_PROMPT_LANGUAGES = (
    (532, "English", "anglais", "английский"),
    (533, "French", "français", "французский"),
    (534, "Italian", "italien", "итальянский"),
    (535, "German", "allemand", "немецкий"),
    (536, "Spanish", "espagnol", "испанский"),
    (537, "Dutch", "néerlandais", "нидерландский"),
    (538, "Portuguese", "portugais", "португальский"),
    (539, "Japanese", "japonais", "японский"),
    (540, "Traditional Chinese", "chinois traditionnel", "традиционный китайский"),
    (541, "Simplified Chinese", "chinois simplifié", "упрощённый китайский"),
    (542, "Thai", "thaï", "тайский"),
    (543, "Arabic", "arabe", "арабский"),
)
for _id, _en, _fr, _ru in _PROMPT_LANGUAGES:
    TEXTS[_id] = (
        f"Your device is set to {_en}. Play in {_en}?",
        f"Votre appareil est réglé en {_fr}. Jouer en {_fr} ?",
        f"На устройстве выбран {_ru} язык. Играть на нём?",
    )

# Cars: description at even ids 48 to 84, make and model at the next odd id, 19 cars. The car
# table stores both through its lookup table, which holds 48 to 86 but not 47; the tuner shop
# fits a different spoiler to the cars described by 74 and 76.
_CAR_MAKES = (
    "Arvo Kite", "Brenna S2", "Cadoret 300", "Dunmore Rook", "Ellery GT", "Falk Veyra",
    "Garrow Swift", "Halden RX", "Istra Nova", "Jarnac V8", "Korvin Arc", "Lumen Tarsa",
    "Morrow Blitz", "Nerin 9", "Oskar Vale", "Pelle Strada", "Quill Apex", "Rask Tempo",
    "Tavi Zenith",
)
_CAR_CLASSES = "DDDCCCCBBBBBAAAASSS"
_CAR_BODIES = (
    ("hatchback", "compacte", "хэтчбек"),
    ("coupe", "coupé", "купе"),
    ("roadster", "roadster", "родстер"),
    ("muscle car", "muscle car", "маслкар"),
)
for _n, _make in enumerate(_CAR_MAKES):
    _body = _CAR_BODIES[_n % len(_CAR_BODIES)]
    _class = _CAR_CLASSES[_n]
    TEXTS[48 + 2 * _n] = (f"Class {_class} {_body[0]}", f"{_body[1].capitalize()} classe {_class}", f"{_body[2].capitalize()} класса {_class}")
    TEXTS[49 + 2 * _n] = (_make, _make, _make)
# The fastest shop car (description 86, make 88) and the police car (94, 95): ids in the
# car table's lookup table that no screen uses.
TEXTS[86] = ("Class S hypercar", "Hypercar classe S", "Гиперкар класса S")
TEXTS[88] = ("Vantor Zero", "Vantor Zero", "Vantor Zero")
TEXTS[94] = ("Police interceptor", "Intercepteur de police", "Полицейский перехватчик")
TEXTS[95] = ("Ranger Pursuit", "Ranger Pursuit", "Ranger Pursuit")

# Tuner shop: type names, group names and the levels of each group.
TEXTS[136] = ("Performance", "Performances", "Характеристики")  # upgrade type 0
TEXTS[137] = ("Visual", "Apparence", "Внешний вид")  # upgrade type 1
_PERFORMANCE_GROUPS = (
    (143, ("Top Speed", "Vitesse max", "Скорость")),
    (148, ("Acceleration", "Accélération", "Разгон")),
    (153, ("Handling", "Tenue de route", "Управляемость")),
    (138, ("Nitro", "Nitro", "Нитро")),
)
for _group, _names in _PERFORMANCE_GROUPS:
    TEXTS[_group] = _names
    for _level in range(1, 5):
        TEXTS[_group + _level] = (f"Stage {_level}", f"Niveau {_level}", f"Ступень {_level}")
TEXTS[158] = ("Body Kit", "Kit carrosserie", "Обвес")  # visual group 0
TEXTS[159] = ("Body kit", "Kit", "Обвес")  # body kit item, followed by the car's make
TEXTS[160] = ("Paint Job", "Peinture", "Покраска")  # visual group 1
TEXTS[161] = ("Custom paint", "Peinture perso", "Своя краска")  # paint job item
TEXTS[162] = ("Spoilers", "Ailerons", "Спойлеры")  # visual group 2
TEXTS[180] = ("Ride Height", "Hauteur de caisse", "Клиренс")  # visual group 3
TEXTS[181] = ("Adjust height", "Régler la hauteur", "Настроить клиренс")  # ride height item
TEXTS[182] = ("Vinyls", "Vinyles", "Винилы")  # visual group 4
TEXTS[197] = ("Wheels", "Jantes", "Диски")  # visual group 5
for _first, _count, _names in (
    (163, 17, ("Spoiler", "Aileron", "Спойлер")),
    (183, 14, ("Vinyl", "Vinyle", "Винил")),
    (198, 17, ("Wheels", "Jantes", "Диски")),
):
    TEXTS[_first] = ("None", "Aucun", "Нет")
    for _k in range(1, _count):
        TEXTS[_first + _k] = tuple(f"{name} {_k}" for name in _names)

# Sector names (the fourth sector is the bonus "Drift" sector, 477).
TEXTS[225] = ("Old Harbour", "Vieux port", "Старый порт")
TEXTS[226] = ("Downtown", "Centre-ville", "Центр")
TEXTS[227] = ("Ridge Hills", "Les Crêtes", "Холмы")

# Event titles (384 to 407, then 480 to 484).
_EVENT_TITLES = (
    ("Harbour Loop", "Boucle du port", "Портовое кольцо"),
    ("Dockside Dash", "Course des quais", "Рывок по докам"),
    ("Crane Yard", "Parc des grues", "Краны"),
    ("Fish Market Run", "Marché aux poissons", "Рыбный рынок"),
    ("Lighthouse Bounty", "Prime du phare", "Награда у маяка"),
    ("Warehouse Chase", "Poursuite aux entrepôts", "Погоня у складов"),
    ("Container Maze", "Labyrinthe de conteneurs", "Лабиринт контейнеров"),
    ("Pier Pressure", "Pression sur la jetée", "Давление на пирсе"),
    ("Main Street", "Grand-rue", "Главная улица"),
    ("Tower Takedown", "Traque des tours", "Облава у башен"),
    ("Midnight Express", "Express de minuit", "Полуночный экспресс"),
    ("Neon Alley", "Allée des néons", "Неоновый переулок"),
    ("City Hall Heist", "Casse de la mairie", "Налёт на мэрию"),
    ("Bridge Battle", "Bataille du pont", "Битва на мосту"),
    ("Underpass", "Passage souterrain", "Тоннель"),
    ("Rush Hour", "Heure de pointe", "Час пик"),
    ("Ridge Run", "Course des crêtes", "Гонка по хребту"),
    ("Switchbacks", "Lacets", "Серпантин"),
    ("Canyon Knock-out", "Élimination du canyon", "Выбывание в каньоне"),
    ("Observatory Climb", "Montée de l'observatoire", "Подъём к обсерватории"),
    ("Pine Road Pursuit", "Poursuite des pins", "Погоня по сосновой дороге"),
    ("Summit Showdown", "Duel au sommet", "Схватка на вершине"),
    ("Valley Bounty", "Prime de la vallée", "Награда долины"),
    ("King of the Hills", "Roi des collines", "Король холмов"),
)
for _n, _title in enumerate(_EVENT_TITLES):
    TEXTS[384 + _n] = _title
_BONUS_TITLES = (
    ("Harbour Slide", "Glisse au port", "Занос в порту"),
    ("Downtown Drift", "Drift en ville", "Дрифт в центре"),
    ("Ridge Drift", "Drift des crêtes", "Дрифт на хребте"),
    ("Night Slide", "Glisse de nuit", "Ночной занос"),
    ("Drift King", "Roi du drift", "Король дрифта"),
)
for _n, _title in enumerate(_BONUS_TITLES):
    TEXTS[480 + _n] = _title

# Story messages of the career, shown page by page in the message window.
_STORY = (
    (310, "Welcome to the safehouse. This garage is yours now. Let's find you some races.", "Bienvenue à la planque. Ce garage est à toi. Trouvons-te des courses.", "Добро пожаловать в убежище. Этот гараж теперь твой. Найдём тебе гонки."),
    (311, "The harbour crews race every night. Show them what you can do.", "Les équipes du port courent chaque nuit. Montre-leur ce que tu vaux.", "Портовые команды гоняют каждую ночь. Покажи, на что ты способен."),
    (312, "Not bad for a first night. The crews are talking about you.", "Pas mal pour une première nuit. Les équipes parlent de toi.", "Неплохо для первой ночи. Команды уже говорят о тебе."),
    (313, "Watch out, the police patrol the docks after midnight.", "Attention, la police patrouille sur les quais après minuit.", "Осторожно, после полуночи полиция патрулирует доки."),
    (315, "A rival wants to race you on the harbour loop.", "Un rival veut t'affronter sur la boucle du port.", "Соперник хочет сразиться с тобой на портовом кольце."),
    (316, "He drives a tuned coupe. Upgrade your car before you go.", "Il conduit un coupé préparé. Améliore ta voiture avant.", "У него тюнингованное купе. Улучши машину перед заездом."),
    (317, "You beat him! He will not forget that.", "Tu l'as battu ! Il ne l'oubliera pas.", "Ты его обогнал! Он этого не забудет."),
    (318, "Lost this one. Tune the car and try again.", "Perdu cette fois. Règle la voiture et réessaie.", "На этот раз проигрыш. Настрой машину и попробуй снова."),
    (319, "The cops have a new chief. Time to teach her a lesson.", "La police a une nouvelle chef. Donnons-lui une leçon.", "У полиции новый начальник. Пора преподать ей урок."),
    (320, "Downtown is open. Bigger streets, bigger prizes.", "Le centre-ville est ouvert. Plus grandes rues, plus gros prix.", "Центр открыт. Улицы шире, призы больше."),
    (321, "The downtown crews drive fast and dirty. Keep your eyes open.", "Les équipes du centre roulent vite et salement. Garde les yeux ouverts.", "Команды центра ездят быстро и грязно. Будь начеку."),
    (322, "Someone left a hot car near City Hall. Deliver it in one piece.", "Quelqu'un a laissé une voiture volée près de la mairie. Livre-la intacte.", "У мэрии оставили угнанную машину. Доставь её целой."),
    (323, "Clean delivery. The buyer is happy, and so is your wallet.", "Livraison propre. L'acheteur est content, ton portefeuille aussi.", "Чистая доставка. Покупатель доволен, и твой кошелёк тоже."),
    (324, "The car was wrecked. Nobody pays for scrap.", "La voiture est en miettes. Personne ne paie pour une épave.", "Машина разбита. За металлолом никто не платит."),
    (325, "The bridge crew challenges you to a highway battle.", "L'équipe du pont te défie sur l'autoroute.", "Команда с моста вызывает тебя на битву на трассе."),
    (326, "Stay in their slipstream, then pass at the last moment.", "Reste dans leur aspiration, puis double au dernier moment.", "Держись в их потоке и обгоняй в последний момент."),
    (327, "You own the bridge now.", "Le pont est à toi maintenant.", "Теперь мост твой."),
    (328, "They were faster tonight. There is always tomorrow.", "Ils étaient plus rapides ce soir. Il y a toujours demain.", "Сегодня они были быстрее. Будет ещё завтра."),
    (329, "Rush hour traffic is perfect for a bounty run.", "La circulation de l'heure de pointe est idéale pour une prime.", "Час пик идеально подходит для охоты за наградой."),
    (330, "Hit the marked cars and collect the cash.", "Percute les voitures marquées et empoche l'argent.", "Сбивай отмеченные машины и собирай деньги."),
    (331, "The hills are open. The roads there are narrow and fast.", "Les collines sont ouvertes. Les routes y sont étroites et rapides.", "Холмы открыты. Дороги там узкие и быстрые."),
    (332, "Learn the switchbacks before you race there at night.", "Apprends les lacets avant d'y courir la nuit.", "Изучи серпантин, прежде чем гонять там ночью."),
    (333, "The canyon crew eliminates the slowest driver every lap.", "L'équipe du canyon élimine le plus lent à chaque tour.", "Команда каньона выбивает самого медленного на каждом круге."),
    (334, "Still standing after the knock-out. Impressive.", "Toujours là après l'élimination. Impressionnant.", "Ты выстоял на выбывании. Впечатляет."),
    (335, "The police chief is on your tail. Lose her in the pines.", "La chef de la police te suit. Sème-la dans les pins.", "Начальник полиции у тебя на хвосте. Оторвись в соснах."),
    (336, "Chase down the courier before he reaches the summit.", "Rattrape le coursier avant qu'il atteigne le sommet.", "Догони курьера, пока он не добрался до вершины."),
    (338, "Got him! The courier's package is yours.", "Attrapé ! Le colis du coursier est à toi.", "Попался! Посылка курьера твоя."),
    (339, "He got away. The summit road is tricky.", "Il s'est échappé. La route du sommet est piégeuse.", "Он ушёл. Дорога к вершине коварна."),
    (340, "The King of the Hills has heard of you.", "Le Roi des collines a entendu parler de toi.", "Король холмов слышал о тебе."),
    (341, "Beat him and the city is yours.", "Bats-le et la ville est à toi.", "Победи его, и город твой."),
    (342, "Your car needs more power for the hills.", "Ta voiture a besoin de plus de puissance pour les collines.", "Для холмов машине нужно больше мощности."),
    (343, "Nitro helps on the long climbs.", "Le nitro aide dans les longues montées.", "Нитро помогает на длинных подъёмах."),
    (344, "Good drift! Keep the car sideways as long as you can.", "Beau drift ! Garde la voiture en travers le plus longtemps possible.", "Хороший дрифт! Держи машину боком как можно дольше."),
    (345, "The observatory road is closed at night. Perfect.", "La route de l'observatoire est fermée la nuit. Parfait.", "Ночью дорога к обсерватории закрыта. Идеально."),
    (346, "Three rivals, one finish line.", "Trois rivaux, une seule ligne d'arrivée.", "Три соперника, один финиш."),
    (347, "You are the fastest driver in the hills.", "Tu es le pilote le plus rapide des collines.", "Ты самый быстрый гонщик холмов."),
    (348, "The King lost. Everybody saw it.", "Le Roi a perdu. Tout le monde l'a vu.", "Король проиграл. Все это видели."),
    (349, "The crews want a rematch downtown.", "Les équipes veulent une revanche en ville.", "Команды хотят реванша в центре."),
    (350, "One more race before the sun comes up.", "Une dernière course avant le lever du soleil.", "Ещё одна гонка до рассвета."),
    (351, "Great race. Come back to the garage when you are ready.", "Belle course. Reviens au garage quand tu es prêt.", "Отличная гонка. Возвращайся в гараж, когда будешь готов."),
    (352, "Police everywhere tonight. Drive smart.", "La police est partout ce soir. Conduis malin.", "Сегодня полиция повсюду. Езди с умом."),
    (353, "Wreck as many cruisers as you can.", "Détruis autant de voitures de police que possible.", "Разбей как можно больше патрульных машин."),
    (354, "The chief will not forget this night.", "La chef n'oubliera pas cette nuit.", "Начальник полиции не забудет эту ночь."),
    (355, "Busted. We will get you out by morning.", "Arrêté. On te sortira de là d'ici demain.", "Задержан. К утру мы тебя вытащим."),
    (356, "A new car has arrived at the shop. Take a look.", "Une nouvelle voiture est arrivée au magasin. Va voir.", "В магазин пришла новая машина. Посмотри."),
    (357, "Your reputation opens doors. New events are waiting.", "Ta réputation ouvre des portes. De nouvelles épreuves t'attendent.", "Репутация открывает двери. Тебя ждут новые заезды."),
    (358, "The whole city is watching the final race.", "Toute la ville regarde la course finale.", "Весь город смотрит финальную гонку."),
    (408, "First lesson: keep the car on the road.", "Première leçon : garde la voiture sur la route.", "Урок первый: держи машину на дороге."),
    (420, "Ready for your first real race?", "Prêt pour ta première vraie course ?", "Готов к первой настоящей гонке?"),
    (421, "Pick an event on the map and go.", "Choisis une épreuve sur la carte et fonce.", "Выбери заезд на карте и вперёд."),
)
for _id, _en, _fr, _ru in _STORY:
    TEXTS[_id] = (_en, _fr, _ru)


def text(language, string_id):
    """The text of a string id in language 0, 1 or 2; empty for ids no screen uses."""
    return TEXTS.get(string_id, ("", "", ""))[language]
