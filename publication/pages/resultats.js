// L'accueil (sa liste des courses relue de temps en temps) et la page d'une course : le tableau
// écrit par le serveur, puis tenu à jour par le flux de la course. Un événement "complet" donne
// la course entière, un événement "maj" seulement les champs et les lignes qui ont changé (par
// leur rang dans le classement). Exportée en site statique, la page relit ses données.
"use strict";

// L'accueil : la liste des courses, relue toutes les 5 s (les courses choisies, leurs noms et
// leurs états changent sans que l'on recharge la page).
(function () {
  const liste = document.body.dataset.liste;
  if (!liste || location.protocol === "file:") return;
  const ul = document.getElementById("courses");
  const aucune = document.getElementById("aucune");
  function poser(courses) {
    while (ul.children.length > courses.length) ul.removeChild(ul.lastElementChild);
    courses.forEach(function (c, i) {
      let li = ul.children[i];
      if (!li) {
        li = document.createElement("li");
        li.appendChild(document.createElement("a"));
        li.appendChild(document.createTextNode(" "));
        const etat = document.createElement("span");
        etat.className = "etat";
        li.appendChild(etat);
        ul.appendChild(li);
      }
      const a = li.querySelector("a");
      a.href = document.body.dataset.lien.replace("%", String(c.course));
      if (a.textContent !== c.nom) a.textContent = c.nom;
      const etat = li.querySelector(".etat");
      if (etat.textContent !== c.etat) etat.textContent = c.etat;
    });
    aucune.hidden = courses.length > 0;
    document.body.dataset.relues = String(Number(document.body.dataset.relues || 0) + 1);
  }
  function relire() {
    fetch(liste, { cache: "no-store" })
      .then(function (r) {
        if (!r.ok) throw new Error(String(r.status));
        return r.json();
      })
      .then(poser)
      .catch(function () {})
      .then(function () {
        setTimeout(relire, 5000);
      });
  }
  setTimeout(relire, 5000);
})();

(function () {
  const numero = document.body.dataset.course;
  if (!numero) return;
  const corps = document.querySelector("#tableau tbody");
  const tete = document.querySelector("#tableau thead tr");
  const champs = document.getElementById("champs");
  const liaison = document.getElementById("liaison");
  let majs = 0;

  function remplir(ligne, valeurs, balise) {
    while (ligne.cells.length > valeurs.length) ligne.deleteCell(-1);
    valeurs.forEach(function (texte, i) {
      let c = ligne.cells[i];
      if (!c) {
        c = document.createElement(balise);
        ligne.appendChild(c);
      }
      if (c.textContent !== texte) c.textContent = texte;
    });
  }

  function poserEtat(d) {
    if (d.nom !== undefined) {
      document.getElementById("nom").textContent = d.nom;
      document.title = d.nom;
    }
    if (d.etat !== undefined) document.getElementById("etat").textContent = d.etat;
    if (d.provisoire !== undefined) document.getElementById("provisoire").hidden = !d.provisoire;
  }

  function complet(d) {
    poserEtat(d);
    champs.textContent = "";
    d.champs.forEach(function (c) {
      const bloc = document.createElement("div");
      const dt = document.createElement("dt");
      const dd = document.createElement("dd");
      dt.textContent = c[0];
      dd.textContent = c[1];
      bloc.appendChild(dt);
      bloc.appendChild(dd);
      champs.appendChild(bloc);
    });
    remplir(tete, d.entetes, "th");
    while (corps.rows.length > d.lignes.length) corps.deleteRow(-1);
    d.lignes.forEach(function (valeurs, r) {
      remplir(corps.rows[r] || corps.insertRow(-1), valeurs, "td");
    });
  }

  function maj(d) {
    poserEtat(d);
    if (d.champs) {
      Object.keys(d.champs).forEach(function (k) {
        const dd = champs.querySelectorAll("dd")[Number(k)];
        if (dd) dd.textContent = d.champs[k];
      });
    }
    if (d.lignes) {
      Object.keys(d.lignes).forEach(function (r) {
        const ligne = corps.rows[Number(r)];
        if (ligne) remplir(ligne, d.lignes[r], "td");
      });
    }
  }

  // La vue de l'annonceur montre en grand les tours restants du premier.
  function compteur() {
    const reste = document.getElementById("reste");
    if (!reste) return;
    champs.querySelectorAll("div").forEach(function (bloc) {
      if (bloc.querySelector("dt").textContent === "Reste")
        reste.textContent = bloc.querySelector("dd").textContent;
    });
  }

  function compter() {
    compteur();
    majs += 1;
    document.body.dataset.majs = String(majs);
  }

  // Le flux, repris après chaque perte : le navigateur se reconnecte seul après une coupure,
  // mais abandonne pour de bon après un refus (503, serveur plein) ; la page recommence alors
  // elle-même, de plus en plus espacé (1 s, 2 s, 4 s... jusqu'à 30 s), jusqu'à être servie.
  let flux = null;
  let essais = 0;
  let relance = 0;
  function perdue() {
    liaison.textContent = "Liaison perdue, nouvel essai…";
    liaison.className = "perdue";
  }
  function ouvrir() {
    relance = 0;
    flux = new EventSource(document.body.dataset.flux || "/flux/" + numero);
    flux.addEventListener("complet", function (e) {
      complet(JSON.parse(e.data));
      compter();
    });
    flux.addEventListener("maj", function (e) {
      maj(JSON.parse(e.data));
      compter();
    });
    flux.onopen = function () {
      essais = 0;
      liaison.textContent = "En direct";
      liaison.className = "direct";
    };
    flux.onerror = function () {
      perdue();
      if (flux.readyState !== EventSource.CLOSED || relance) return;
      flux.close();
      const attente = Math.min(30000, 1000 * Math.pow(2, essais));
      essais += 1;
      document.body.dataset.essais = String(essais);
      // Un peu de hasard : les navigateurs refusés ensemble ne reviennent pas ensemble.
      relance = setTimeout(ouvrir, attente * (0.75 + Math.random() / 2));
    };
  }
  // Export statique : pas de flux, les données de la course sont relues toutes les 10 s.
  function relire() {
    fetch(document.body.dataset.donnees, { cache: "no-store" })
      .then(function (r) {
        if (!r.ok) throw new Error(String(r.status));
        return r.json();
      })
      .then(function (d) {
        complet(d);
        compter();
        liaison.textContent = "Mis à jour à " + new Date().toLocaleTimeString("fr-FR");
        liaison.className = "direct";
      })
      .catch(perdue)
      .then(function () {
        setTimeout(relire, 10000);
      });
  }
  // Ouverte comme fichier (sans serveur), la page se lit telle qu'écrite.
  if (document.body.dataset.donnees) {
    if (location.protocol === "file:") liaison.textContent = "";
    else relire();
  } else {
    ouvrir();
  }
})();
